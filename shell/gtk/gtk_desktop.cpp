/*
 * Publishes the launcher's badge and urgency as D-Bus signals and creates tray items on the same
 * connection. connect() must come first: it stores the bus and derives the names the other methods
 * use. The last launcher state is kept, so that it can be sent again when a new dock takes the
 * watched name.
 */
#include "gtk_desktop.h"

#include <algorithm>

#include "status_notifier.h"

namespace shell::gtk {

namespace {

// The name that docks honouring the launcher API own (Plasma's task manager, Dash to Dock and
// the like); its owner changes when such a dock starts anew.
constexpr const char* kDockName = "com.canonical.Unity";

class InertTrayItem final : public TrayItem {
 public:
  void update(const TrayState&) override {}
};

}  // namespace

GtkDesktop::~GtkDesktop() {
  // The watch's callback holds a raw pointer to this object, so it must end here; the id stays 0
  // without a bus.
  if (dock_watch_) g_bus_unwatch_name(dock_watch_);
}

void GtkDesktop::connect(Ref<GDBusConnection> bus, const std::string& identifier,
                         const std::string& product_name) {
  bus_ = std::move(bus);
  identifier_ = identifier;
  product_name_ = product_name;
  launcher_uri_ = "application://" + identifier + ".desktop";
  std::string path = "/" + identifier + "/LauncherEntry";
  // D-Bus object paths allow neither dots nor hyphens: org.example.My-App gives
  // /org/example/My_App/LauncherEntry.
  std::ranges::replace(path, '.', '/');
  std::ranges::replace(path, '-', '_');
  launcher_path_ = std::move(path);
  if (!bus_) return;
  dock_watch_ = g_bus_watch_name_on_connection(
      bus_.get(), kDockName, G_BUS_NAME_WATCHER_FLAGS_NONE,
      +[](GDBusConnection*, const char*, const char* owner, gpointer data) {
        auto& self = *static_cast<GtkDesktop*>(data);
        // A dock that has started since the last update has not heard it.
        if (self.launcher_ && self.dock_owner_ != owner) self.send_launcher();
        // Kept even when nothing was sent: with no launcher state yet, the first set_launcher()
        // sends it anyway.
        self.dock_owner_ = owner;
      },
      nullptr, this, nullptr);
}

std::span<const DesktopFeature> GtkDesktop::unsupported_features() const {
  static constexpr DesktopFeature kUnsupported[] = {DesktopFeature::menu_bar,
                                                    DesktopFeature::template_icons};
  return kUnsupported;
}

std::unique_ptr<TrayItem> GtkDesktop::add_tray_item(const TrayState& state, TrayEvents events) {
  if (!bus_) return std::make_unique<InertTrayItem>();
  // Counting up before use numbers the items from 1 and never repeats a number, even after an item
  // is gone.
  return std::make_unique<StatusNotifierItem>(bus_, ++tray_items_, identifier_, state,
                                              std::move(events));
}

bool GtkDesktop::tray_host_present() const {
  return tray_host_registered(bus_.get());
}

void GtkDesktop::set_launcher(const LauncherState& state) {
  // Stored before sending, since send_launcher() reads it from here, as does the dock watch later.
  launcher_ = state;
  send_launcher();
}

void GtkDesktop::send_launcher() {
  if (!bus_ || !launcher_) return;
  GVariantBuilder properties;
  g_variant_builder_init(&properties, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&properties, "{sv}", "count", g_variant_new_int64(launcher_->count));
  // A count of 0 hides the badge instead of showing a zero.
  g_variant_builder_add(&properties, "{sv}", "count-visible",
                        g_variant_new_boolean(launcher_->count > 0));
  g_variant_builder_add(&properties, "{sv}", "urgent", g_variant_new_boolean(launcher_->urgent));
  // The null destination broadcasts the signal; g_variant_new consumes the builder, and the emit
  // call takes the floating result, so nothing is freed here.
  g_dbus_connection_emit_signal(
      bus_.get(), nullptr, launcher_path_.c_str(), "com.canonical.Unity.LauncherEntry", "Update",
      g_variant_new("(sa{sv})", launcher_uri_.c_str(), &properties), nullptr);
}

}  // namespace shell::gtk
