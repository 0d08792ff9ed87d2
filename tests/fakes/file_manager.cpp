// Stand-in for the desktop's file manager on a test's session bus (none is installed on a test
// machine): owns org.freedesktop.FileManager1, answers ShowItems, and appends to the file named by
// its only argument one line "owned" once it has the name, then one line per call:
//   ShowItems<TAB>uri<TAB>uri...<TAB>startup=<id>

#include <gio/gio.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

// Logs what a program asks of the desktop's file manager, so that a test can read it back. The
// main loop delivers both the name's arrival and the calls, and each ends in append_line. The log
// path and the parsed interface must be set before the name is requested, because the callbacks
// use them. Losing the name, or never getting it, ends the process with status 1.
constexpr const char* kInterface = R"xml(
<node>
  <interface name="org.freedesktop.FileManager1">
    <method name="ShowItems">
      <arg type="as" name="uris" direction="in"/>
      <arg type="s" name="startup_id" direction="in"/>
    </method>
  </interface>
</node>)xml";

std::string log_path;

// Closing the file after each line flushes it, so a reader sees the line at once; if the file
// can't be opened, the line is dropped.
void append_line(const std::string& line) {
  std::unique_ptr<FILE, int (*)(FILE*)> out(std::fopen(log_path.c_str(), "a"), std::fclose);
  if (out) std::fprintf(out.get(), "%s\n", line.c_str());
}

void on_call(GDBusConnection*, const char*, const char*, const char*, const char* method,
             GVariant* args, GDBusMethodInvocation* invocation, gpointer) {
  std::string line = method;
  if (std::string(method) == "ShowItems") {
    GVariantIter* uris = nullptr;
    const char* startup = nullptr;
    // The iterator is allocated here and must be freed, while &s only borrows the string from
    // args.
    g_variant_get(args, "(as&s)", &uris, &startup);
    const char* uri = nullptr;
    while (g_variant_iter_loop(uris, "&s", &uri)) line += std::string("\t") + uri;
    g_variant_iter_free(uris);
    line += std::string("\tstartup=") + startup;
  }
  // Written before the reply, so a caller that has its answer already finds the line in the log.
  append_line(line);
  g_dbus_method_invocation_return_value(invocation, nullptr);
}

// The property handlers are null because the interface declares no properties.
const GDBusInterfaceVTable kVtable = {on_call, nullptr, nullptr, {}};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <log file>\n", argv[0]);
    return 2;
  }
  log_path = argv[1];
  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kInterface, nullptr);
  if (!node) return 1;
  std::unique_ptr<GDBusNodeInfo, void (*)(GDBusNodeInfo*)> owned_node(node, g_dbus_node_info_unref);
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  std::unique_ptr<GMainLoop, void (*)(GMainLoop*)> owned_loop(loop, g_main_loop_unref);

  // GLib runs the first callback before it requests the name, so the object is registered by the
  // time "owned" is logged.
  const guint owner = g_bus_own_name(
      G_BUS_TYPE_SESSION, "org.freedesktop.FileManager1", G_BUS_NAME_OWNER_FLAGS_NONE,
      +[](GDBusConnection* bus, const char*, gpointer data) {
        g_dbus_connection_register_object(bus, "/org/freedesktop/FileManager1",
                                          static_cast<GDBusNodeInfo*>(data)->interfaces[0],
                                          &kVtable, nullptr, nullptr, nullptr);
      },
      +[](GDBusConnection*, const char*, gpointer) { append_line("owned"); },
      +[](GDBusConnection*, const char*, gpointer) { std::exit(1); }, node, nullptr);
  g_main_loop_run(loop);
  g_bus_unown_name(owner);
  return 0;
}
