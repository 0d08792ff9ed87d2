// Stands in for the desktop's tray and dock on a test's session bus (a test machine has neither).
//
//   tray-host serve <log> [--watcher] [--dock]
// owns org.kde.StatusNotifierWatcher (--watcher) and com.canonical.Unity (--dock), and appends to
// <log> one line per thing it sees:
//   owned<TAB>watcher|dock
//   registered<TAB><bus name><TAB><object path>
//   launcher<TAB><app uri><TAB>count=<n><TAB>visible=<b><TAB>urgent=<b><TAB>path=<object path>
//
//   tray-host layout|props|activate|click <bus name> <object path> [<label>]
// acts as a tray host on the item: prints its menu (one line per entry, indented by depth: the
// label, then "check=<state>" and "disabled" where they apply; separators as "-"), prints its
// properties, clicks the item, or clicks the menu entry labelled <label>.

#include <gio/gio.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr const char* kWatcherXml = R"xml(
<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
  </interface>
</node>)xml";

std::string log_path;
std::vector<std::string> items;

void append_line(const std::string& line) {
  std::unique_ptr<FILE, int (*)(FILE*)> out(std::fopen(log_path.c_str(), "a"), std::fclose);
  if (out) std::fprintf(out.get(), "%s\n", line.c_str());
}

void on_watcher_call(GDBusConnection* bus, const char* sender, const char*, const char*,
                     const char* method, GVariant* args, GDBusMethodInvocation* invocation,
                     gpointer) {
  if (std::strcmp(method, "RegisterStatusNotifierItem") == 0) {
    const char* service = nullptr;
    g_variant_get(args, "(&s)", &service);
    // A path names an object of the caller's connection; a name, the standard path under it.
    const bool is_path = service[0] == '/';
    const std::string name = is_path ? sender : service;
    const std::string path = is_path ? service : "/StatusNotifierItem";
    items.push_back(name + path);
    append_line("registered\t" + name + "\t" + path);
    g_dbus_connection_emit_signal(bus, nullptr, "/StatusNotifierWatcher",
                                  "org.kde.StatusNotifierWatcher", "StatusNotifierItemRegistered",
                                  g_variant_new("(s)", (name + path).c_str()), nullptr);
  }
  g_dbus_method_invocation_return_value(invocation, nullptr);
}

GVariant* on_watcher_property(GDBusConnection*, const char*, const char*, const char*,
                              const char* name, GError**, gpointer) {
  if (std::strcmp(name, "IsStatusNotifierHostRegistered") == 0) return g_variant_new_boolean(TRUE);
  if (std::strcmp(name, "ProtocolVersion") == 0) return g_variant_new_int32(0);
  GVariantBuilder out;
  g_variant_builder_init(&out, G_VARIANT_TYPE("as"));
  for (const auto& item : items) g_variant_builder_add(&out, "s", item.c_str());
  return g_variant_builder_end(&out);
}

const GDBusInterfaceVTable kWatcherVtable = {on_watcher_call, on_watcher_property, nullptr, {}};

void on_launcher_update(GDBusConnection*, const char*, const char* path, const char*, const char*,
                        GVariant* args, gpointer) {
  const char* uri = nullptr;
  GVariant* properties = nullptr;
  g_variant_get(args, "(&s@a{sv})", &uri, &properties);
  gint64 count = -1;
  gboolean visible = FALSE, urgent = FALSE;
  g_variant_lookup(properties, "count", "x", &count);
  g_variant_lookup(properties, "count-visible", "b", &visible);
  g_variant_lookup(properties, "urgent", "b", &urgent);
  g_variant_unref(properties);
  append_line(std::string("launcher\t") + uri + "\tcount=" + std::to_string(count) +
              "\tvisible=" + (visible ? "true" : "false") +
              "\turgent=" + (urgent ? "true" : "false") + "\tpath=" + path);
}

int serve(int argc, char** argv) {
  log_path = argv[2];
  bool watcher = false, dock = false;
  for (int i = 3; i < argc; ++i) {
    watcher = watcher || std::strcmp(argv[i], "--watcher") == 0;
    dock = dock || std::strcmp(argv[i], "--dock") == 0;
  }
  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kWatcherXml, nullptr);
  std::unique_ptr<GDBusNodeInfo, void (*)(GDBusNodeInfo*)> owned_node(node, g_dbus_node_info_unref);
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  std::unique_ptr<GMainLoop, void (*)(GMainLoop*)> owned_loop(loop, g_main_loop_unref);
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (!bus) return 1;
  if (dock) {
    g_dbus_connection_signal_subscribe(bus, nullptr, "com.canonical.Unity.LauncherEntry", "Update",
                                       nullptr, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
                                       on_launcher_update, nullptr, nullptr);
    g_bus_own_name_on_connection(
        bus, "com.canonical.Unity", G_BUS_NAME_OWNER_FLAGS_NONE,
        +[](GDBusConnection*, const char*, gpointer) { append_line("owned\tdock"); },
        +[](GDBusConnection*, const char*, gpointer) { std::exit(1); }, nullptr, nullptr);
  }
  if (watcher) {
    g_dbus_connection_register_object(bus, "/StatusNotifierWatcher", node->interfaces[0],
                                      &kWatcherVtable, nullptr, nullptr, nullptr);
    g_bus_own_name_on_connection(
        bus, "org.kde.StatusNotifierWatcher", G_BUS_NAME_OWNER_FLAGS_NONE,
        +[](GDBusConnection*, const char*, gpointer) { append_line("owned\twatcher"); },
        +[](GDBusConnection*, const char*, gpointer) { std::exit(1); }, nullptr, nullptr);
  }
  g_main_loop_run(loop);
  return 0;
}

using VariantPtr = std::unique_ptr<GVariant, decltype(&g_variant_unref)>;

VariantPtr call(GDBusConnection* bus, const char* name, const char* path, const char* interface,
                const char* method, GVariant* args) {
  GError* error = nullptr;
  GVariant* answer = g_dbus_connection_call_sync(bus, name, path, interface, method, args, nullptr,
                                                 G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, &error);
  if (!answer) {
    std::fprintf(stderr, "%s: %s\n", method, error ? error->message : "failed");
    if (error) g_error_free(error);
  }
  return VariantPtr(answer, g_variant_unref);
}

VariantPtr property(GDBusConnection* bus, const char* name, const char* path, const char* key) {
  auto answer = call(bus, name, path, "org.freedesktop.DBus.Properties", "Get",
                     g_variant_new("(ss)", "org.kde.StatusNotifierItem", key));
  if (!answer) return VariantPtr(nullptr, g_variant_unref);
  GVariant* value = nullptr;
  g_variant_get(answer.get(), "(v)", &value);
  return VariantPtr(value, g_variant_unref);
}

// Prints the entries under `node` and, with a label to find, returns its id (else -1).
int walk(GVariant* node, int depth, const char* find) {
  int found = -1;
  GVariantIter* children = nullptr;
  gint32 id = 0;
  GVariant* props = nullptr;
  g_variant_get(node, "(i@a{sv}av)", &id, &props, &children);
  if (depth > 0) {
    const char* label = "";
    const char* type = "";
    gint32 toggle = -1;
    gboolean enabled = TRUE;
    g_variant_lookup(props, "label", "&s", &label);
    g_variant_lookup(props, "type", "&s", &type);
    g_variant_lookup(props, "toggle-state", "i", &toggle);
    g_variant_lookup(props, "enabled", "b", &enabled);
    std::string line(static_cast<std::size_t>(depth - 1) * 2, ' ');
    line += std::strcmp(type, "separator") == 0 ? "-" : label;
    if (toggle >= 0) line += "\tcheck=" + std::to_string(toggle);
    if (!enabled) line += "\tdisabled";
    if (!find) std::printf("%s\n", line.c_str());
    if (find && std::strcmp(label, find) == 0) found = id;
  }
  g_variant_unref(props);
  GVariant* child = nullptr;
  while (g_variant_iter_next(children, "v", &child)) {
    const int in_child = walk(child, depth + 1, find);
    if (found < 0) found = in_child;
    g_variant_unref(child);
  }
  g_variant_iter_free(children);
  return found;
}

int act(int argc, char** argv) {
  const std::string command = argv[1];
  const char* name = argv[2];
  const char* path = argv[3];
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (!bus) return 1;
  if (command == "activate") {
    return call(bus, name, path, "org.kde.StatusNotifierItem", "Activate",
                g_variant_new("(ii)", 10, 20))
               ? 0
               : 1;
  }
  if (command == "props") {
    for (const char* key : {"Id", "Title", "Status", "IconName"}) {
      auto value = property(bus, name, path, key);
      if (!value) return 1;
      std::printf("%s=%s\n", key, g_variant_get_string(value.get(), nullptr));
    }
    auto tooltip = property(bus, name, path, "ToolTip");
    if (!tooltip) return 1;
    const char* title = nullptr;
    const char* text = nullptr;
    g_variant_get(tooltip.get(), "(&s@a(iiay)&s&s)", nullptr, nullptr, &title, &text);
    std::printf("ToolTip=%s\n", text);
    auto pixmaps = property(bus, name, path, "IconPixmap");
    if (!pixmaps) return 1;
    std::printf("IconPixmaps=%zu\n", g_variant_n_children(pixmaps.get()));
    return 0;
  }
  // A host reads the menu's object from the item, says it is about to show it, then reads it.
  auto menu = property(bus, name, path, "Menu");
  if (!menu) return 1;
  const char* menu_path = g_variant_get_string(menu.get(), nullptr);
  if (!call(bus, name, menu_path, "com.canonical.dbusmenu", "AboutToShow",
            g_variant_new("(i)", 0))) {
    return 1;
  }
  auto layout = call(bus, name, menu_path, "com.canonical.dbusmenu", "GetLayout",
                     g_variant_new("(ii@as)", 0, -1, g_variant_new_strv(nullptr, 0)));
  if (!layout) return 1;
  GVariant* root = g_variant_get_child_value(layout.get(), 1);
  VariantPtr owned_root(root, g_variant_unref);
  if (command == "layout") {
    walk(root, 0, nullptr);
    return 0;
  }
  if (command == "click" && argc == 5) {
    const int id = walk(root, 0, argv[4]);
    if (id < 0) {
      std::fprintf(stderr, "no entry %s\n", argv[4]);
      return 1;
    }
    return call(bus, name, menu_path, "com.canonical.dbusmenu", "Event",
                g_variant_new("(isvu)", id, "clicked", g_variant_new_int32(0), 0u))
               ? 0
               : 1;
  }
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "serve") == 0) return serve(argc, argv);
  if (argc >= 4) return act(argc, argv);
  std::fprintf(stderr, "usage: %s serve <log> [--watcher] [--dock] | <command> <name> <path>\n",
               argv[0]);
  return 2;
}
