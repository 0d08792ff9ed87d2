// The desktop's file manager, reached through the freedesktop FileManager1 interface on the
// session bus. Both the bus and the call are asynchronous: a file manager that is slow to start
// must not hold up the window.

#include <gio/gio.h>

#include <memory>

#include "gobject_ref.h"
#include "gtk_platform.h"
#include "main_loop.h"

namespace shell::gtk {

namespace {

constexpr const char* kService = "org.freedesktop.FileManager1";
constexpr const char* kObject = "/org/freedesktop/FileManager1";
constexpr const char* kInterface = "org.freedesktop.FileManager1";

struct ShowRequest {
  gtk::GCharPtr uri;
  std::function<void(bool)> done;
};

void on_answer(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<ShowRequest> request(static_cast<ShowRequest*>(data));
  GError* raw = nullptr;
  GVariant* answer = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &raw);
  gtk::ErrorPtr error(raw);
  if (answer) g_variant_unref(answer);
  request->done(answer != nullptr);
}

void on_bus(GObject*, GAsyncResult* result, gpointer data) {
  std::unique_ptr<ShowRequest> request(static_cast<ShowRequest*>(data));
  GError* raw = nullptr;
  auto bus = gtk::Ref<GDBusConnection>::adopt(g_bus_get_finish(result, &raw));
  gtk::ErrorPtr error(raw);
  if (!bus) {
    request->done(false);
    return;
  }
  const char* uris[] = {request->uri.get(), nullptr};
  // ShowItems(as uris, s startup_id): no startup id, as the request does not come from a launch.
  GVariant* args = g_variant_new("(^ass)", uris, "");
  // D-Bus may start the file manager on demand; the call's default timeout bounds the wait.
  g_dbus_connection_call(bus.get(), kService, kObject, kInterface, "ShowItems", args, nullptr,
                         G_DBUS_CALL_FLAGS_NONE, -1, nullptr, on_answer, request.release());
}

}  // namespace

void GtkPlatform::show_in_file_manager(const std::string& path,
                                       std::function<void(bool shown)> done) {
  auto request = std::make_unique<ShowRequest>();
  request->uri.reset(g_filename_to_uri(path.c_str(), nullptr, nullptr));
  request->done = std::move(done);
  if (!request->uri) {
    post_to_loop([done = std::move(request->done)] { done(false); });
    return;
  }
  g_bus_get(G_BUS_TYPE_SESSION, nullptr, on_bus, request.release());
}

}  // namespace shell::gtk
