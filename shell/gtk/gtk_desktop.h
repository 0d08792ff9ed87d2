#pragma once
// The desktop services of the GTK backend, all on the session bus: tray items
// (StatusNotifierItem with a dbusmenu menu) and the launcher entry's badge and urgency
// (com.canonical.Unity.LauncherEntry), both on the program's own long-lived connection, since
// docks and trays drop what a connection said once it closes. Without a session bus they show
// nothing and say nothing.

#include <gio/gio.h>

#include <optional>
#include <string>

#include "gobject_ref.h"
#include "shell/seam/desktop.h"

namespace shell::gtk {

class GtkDesktop final : public Desktop {
 public:
  GtkDesktop() = default;
  GtkDesktop(const GtkDesktop&) = delete;
  GtkDesktop& operator=(const GtkDesktop&) = delete;
  ~GtkDesktop() override;

  // `bus` may be empty. `identifier` names the desktop entry: <identifier>.desktop.
  void connect(Ref<GDBusConnection> bus, const std::string& identifier,
               const std::string& product_name);

  // A GTK 4 window has no menu bar, and a StatusNotifierItem's icon is a picture, never a mask.
  std::span<const DesktopFeature> unsupported_features() const override;
  std::unique_ptr<TrayItem> add_tray_item(const TrayState& state, TrayEvents events) override;
  // The watcher's word (status_notifier.cpp), asked of the bus and waited for.
  bool tray_host_present() const override;
  void set_launcher(const LauncherState& state) override;
  // The autostart entry: start_at_login.cpp.
  bool starts_at_login() const override;
  Expected<Ok> set_start_at_login(bool on) override;

 private:
  void send_launcher();

  Ref<GDBusConnection> bus_;
  std::string identifier_;
  std::string product_name_;
  std::string launcher_uri_;
  std::string launcher_path_;
  int tray_items_ = 0;
  std::optional<LauncherState> launcher_;
  guint dock_watch_ = 0;
  std::string dock_owner_;  // the dock we last told, by its connection's name
};

}  // namespace shell::gtk
