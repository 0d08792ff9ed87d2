// Stands in for the desktop's tray and dock on a test's session bus (a test machine has neither).
//
//   tray-host serve <log> [--watcher] [--late-object] [--dock]
// owns org.kde.StatusNotifierWatcher (--watcher) and com.canonical.Unity (--dock), and appends to
// <log> one line per thing it sees:
//   owned<TAB>watcher|dock
//   refused<TAB><caller>               (--late-object: see below)
//   object<TAB>watcher                 (--late-object: the watcher's object is there now)
//   registered<TAB><bus name><TAB><object path>
//   signal<TAB><item's signal><TAB><bus name><TAB><object path>
//   launcher<TAB><app uri><TAB>count=<n><TAB>visible=<b><TAB>urgent=<b><TAB>path=<object path>
// With --late-object the watcher behaves as some do at login: it owns its name before its object
// is there, answers the calls of that moment with UnknownObject, and has its object from just
// after the first refusal on.
//
//   tray-host layout|props|activate|click <bus name> <object path> [<label>]
// acts as a tray host on the item: prints its menu (one line per entry, indented by depth: the
// label, then "check=<state>" and "disabled" where they apply; separators as "-"), prints its
// properties, clicks the item, or clicks the menu entry labelled <label>. A menu is shown as
// hosts on X11 show one: a popup that grabs the keyboard and the pointer (and so takes the focus
// from the window in front) while the item is told and the menu read, and gone again before the
// choice is sent.
//
//   tray-host picture <bus name> <object path> <png>
// draws the item's icon as a tray does (the attention icon while it needs attention, the overlay
// over the bottom-right quarter), writes it eight times enlarged to <png>, and prints the status
// and the colours at the icon's centre and at the overlay's.

#include <X11/Xlib.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gio/gio.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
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

GDBusInterfaceInfo* watcher_interface = nullptr;
std::atomic<bool> watcher_object{false};

void register_watcher_object(GDBusConnection* bus) {
  g_dbus_connection_register_object(bus, "/StatusNotifierWatcher", watcher_interface,
                                    &kWatcherVtable, nullptr, nullptr, nullptr);
  watcher_object = true;
  append_line("object\twatcher");
}

// Runs on the bus's own thread, before any handler sees the call.
GDBusMessage* refuse_until_the_object_is_there(GDBusConnection* bus, GDBusMessage* message,
                                               gboolean incoming, gpointer) {
  if (!incoming || watcher_object ||
      g_dbus_message_get_message_type(message) != G_DBUS_MESSAGE_TYPE_METHOD_CALL ||
      g_strcmp0(g_dbus_message_get_path(message), "/StatusNotifierWatcher") != 0) {
    return message;
  }
  GDBusMessage* error =
      g_dbus_message_new_method_error(message, "org.freedesktop.DBus.Error.UnknownObject",
                                      "No such object path '%s'", g_dbus_message_get_path(message));
  g_dbus_connection_send_message(bus, error, G_DBUS_SEND_MESSAGE_FLAGS_NONE, nullptr, nullptr);
  g_object_unref(error);
  struct Refusal {
    GDBusConnection* bus;
    std::string caller;
  };
  g_main_context_invoke(
      nullptr,
      +[](gpointer data) -> gboolean {
        std::unique_ptr<Refusal> refusal(static_cast<Refusal*>(data));
        append_line("refused\t" + refusal->caller);
        if (!watcher_object) register_watcher_object(refusal->bus);
        return G_SOURCE_REMOVE;
      },
      new Refusal{bus,
                  g_dbus_message_get_sender(message) ? g_dbus_message_get_sender(message) : ""});
  g_object_unref(message);
  return nullptr;
}

void on_item_signal(GDBusConnection*, const char* sender, const char* path, const char*,
                    const char* signal, GVariant*, gpointer) {
  append_line(std::string("signal\t") + signal + "\t" + sender + "\t" + path);
}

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
  bool watcher = false, late = false, dock = false;
  for (int i = 3; i < argc; ++i) {
    watcher = watcher || std::strcmp(argv[i], "--watcher") == 0;
    late = late || std::strcmp(argv[i], "--late-object") == 0;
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
    watcher_interface = node->interfaces[0];
    g_dbus_connection_signal_subscribe(bus, nullptr, "org.kde.StatusNotifierItem", nullptr, nullptr,
                                       nullptr, G_DBUS_SIGNAL_FLAGS_NONE, on_item_signal, nullptr,
                                       nullptr);
    if (late) {
      g_dbus_connection_add_filter(bus, refuse_until_the_object_is_there, nullptr, nullptr);
    } else {
      register_watcher_object(bus);
    }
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

// The menu's popup on the screen while it lives: an unmanaged window that holds the keyboard and
// the pointer, as a tray's menu does on X11. Without a display it is nothing.
class MenuPopup {
 public:
  MenuPopup() : display_(XOpenDisplay(nullptr)) {
    if (!display_) return;
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.event_mask = StructureNotifyMask;
    window_ =
        XCreateWindow(display_, DefaultRootWindow(display_), 0, 0, 120, 60, 0, CopyFromParent,
                      InputOutput, CopyFromParent, CWOverrideRedirect | CWEventMask, &attributes);
    XMapRaised(display_, window_);
    for (XEvent event; XWindowEvent(display_, window_, StructureNotifyMask, &event) == 0 &&
                       event.type != MapNotify;) {
    }
    // Another client's grab of the moment (the window manager's, a key still held) ends soon.
    for (int i = 0; i < 100; ++i) {
      if (XGrabKeyboard(display_, window_, True, GrabModeAsync, GrabModeAsync, CurrentTime) ==
          GrabSuccess) {
        grabbed_ = true;
        break;
      }
      g_usleep(20000);
    }
    XGrabPointer(display_, window_, True, ButtonPressMask | ButtonReleaseMask, GrabModeAsync,
                 GrabModeAsync, None, None, CurrentTime);
    XSync(display_, False);
  }
  MenuPopup(const MenuPopup&) = delete;
  MenuPopup& operator=(const MenuPopup&) = delete;
  ~MenuPopup() { close(); }
  bool grabbed() const { return grabbed_ || !display_; }

  void close() {
    if (!display_) return;
    XUngrabPointer(display_, CurrentTime);
    XUngrabKeyboard(display_, CurrentTime);
    XDestroyWindow(display_, window_);
    XSync(display_, False);
    XCloseDisplay(display_);
    display_ = nullptr;
  }

 private:
  Display* display_;
  ::Window window_ = 0;
  bool grabbed_ = false;
};

std::uint32_t argb_at(GVariant* pixmap, int width, int x, int y) {
  gsize size = 0;
  GVariant* bytes = g_variant_get_child_value(pixmap, 2);
  const auto* data = static_cast<const std::uint8_t*>(g_variant_get_fixed_array(bytes, &size, 1));
  const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 4;
  std::uint32_t value = 0;
  if (at + 3 < size) {
    value = std::uint32_t(data[at]) << 24 | std::uint32_t(data[at + 1]) << 16 |
            std::uint32_t(data[at + 2]) << 8 | data[at + 3];
  }
  g_variant_unref(bytes);
  return value;
}

// The largest of a property's pixmaps, with its width and height; nothing when it has none.
GVariant* largest(GVariant* pixmaps, int& width, int& height) {
  GVariant* best = nullptr;
  width = height = 0;
  for (gsize i = 0; i < g_variant_n_children(pixmaps); ++i) {
    GVariant* pixmap = g_variant_get_child_value(pixmaps, i);
    gint32 w = 0, h = 0;
    g_variant_get_child(pixmap, 0, "i", &w);
    g_variant_get_child(pixmap, 1, "i", &h);
    if (w * h > width * height) {
      if (best) g_variant_unref(best);
      best = pixmap;
      width = w;
      height = h;
    } else {
      g_variant_unref(pixmap);
    }
  }
  return best;
}

// Source over destination, ARGB words, neither premultiplied.
std::uint32_t over(std::uint32_t below, std::uint32_t above) {
  const double a = (above >> 24) / 255.0, b = (below >> 24) / 255.0;
  const double alpha = a + b * (1 - a);
  if (alpha <= 0) return 0;
  std::uint32_t out = static_cast<std::uint32_t>(alpha * 255 + 0.5) << 24;
  for (int shift : {16, 8, 0}) {
    const double value =
        (((above >> shift) & 255) * a + ((below >> shift) & 255) * b * (1 - a)) / alpha;
    out |= static_cast<std::uint32_t>(value + 0.5) << shift;
  }
  return out;
}

std::string hex_rgb(std::uint32_t argb) {
  char text[8];
  std::snprintf(text, sizeof text, "#%06x", argb & 0xffffff);
  return text;
}

int picture(GDBusConnection* bus, const char* name, const char* path, const char* png) {
  auto status = property(bus, name, path, "Status");
  auto icon = property(bus, name, path, "IconPixmap");
  auto attention = property(bus, name, path, "AttentionIconPixmap");
  auto overlay = property(bus, name, path, "OverlayIconPixmap");
  if (!status || !icon || !attention || !overlay) return 1;
  const bool needs_attention =
      std::strcmp(g_variant_get_string(status.get(), nullptr), "NeedsAttention") == 0;
  int width = 0, height = 0;
  VariantPtr base(largest(icon.get(), width, height), g_variant_unref);
  int attention_width = 0, attention_height = 0;
  VariantPtr shown(largest(attention.get(), attention_width, attention_height), g_variant_unref);
  if (!needs_attention || !shown) {
    shown = std::move(base);
  } else {
    width = attention_width;
    height = attention_height;
  }
  if (!shown) return 1;
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) pixels[y * width + x] = argb_at(shown.get(), width, x, y);
  }
  int overlay_width = 0, overlay_height = 0;
  VariantPtr mark(largest(overlay.get(), overlay_width, overlay_height), g_variant_unref);
  const int quarter = std::min(width, height) / 2;
  if (mark) {
    for (int y = 0; y < quarter; ++y) {
      for (int x = 0; x < quarter; ++x) {
        auto& below = pixels[(height - quarter + y) * width + (width - quarter + x)];
        below = over(below, argb_at(mark.get(), overlay_width, x * overlay_width / quarter,
                                    y * overlay_height / quarter));
      }
    }
  }
  constexpr int kScale = 8;
  GdkPixbuf* out = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, width * kScale, height * kScale);
  const int stride = gdk_pixbuf_get_rowstride(out);
  guchar* rows = gdk_pixbuf_get_pixels(out);
  for (int y = 0; y < height * kScale; ++y) {
    for (int x = 0; x < width * kScale; ++x) {
      const std::uint32_t p = pixels[(y / kScale) * width + x / kScale];
      guchar* at = rows + y * stride + x * 4;
      at[0] = (p >> 16) & 255;
      at[1] = (p >> 8) & 255;
      at[2] = p & 255;
      at[3] = p >> 24;
    }
  }
  GError* error = nullptr;
  const bool saved = gdk_pixbuf_save(out, png, "png", &error, nullptr);
  g_object_unref(out);
  if (!saved) {
    std::fprintf(stderr, "%s: %s\n", png, error ? error->message : "not written");
    if (error) g_error_free(error);
    return 1;
  }
  std::printf("status=%s\ncentre=%s\ncorner=%s\n", g_variant_get_string(status.get(), nullptr),
              hex_rgb(pixels[(height / 2) * width + width / 2]).c_str(),
              hex_rgb(pixels[(height - quarter / 2) * width + width - quarter / 2]).c_str());
  return 0;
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
  if (command == "picture" && argc == 5) return picture(bus, name, path, argv[4]);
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
  // A host reads the menu's object from the item, shows its popup, says it is about to show the
  // menu, then reads it.
  auto menu = property(bus, name, path, "Menu");
  if (!menu) return 1;
  const char* menu_path = g_variant_get_string(menu.get(), nullptr);
  MenuPopup popup;
  if (!popup.grabbed()) {
    std::fprintf(stderr, "the popup could not take the keyboard\n");
    return 1;
  }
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
    // The choice closes the popup, and the focus goes back, before the item hears of it.
    popup.close();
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
  std::fprintf(
      stderr,
      "usage: %s serve <log> [--watcher] [--late-object] [--dock] | <command> <name> <path>\n",
      argv[0]);
  return 2;
}
