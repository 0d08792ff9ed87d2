#pragma once
// A tray item on the session bus: a StatusNotifierItem with its dbusmenu menu, registered with the
// StatusNotifierWatcher whenever one is on the bus (again when a watcher starts anew).

#include <gio/gio.h>

#include <memory>
#include <string>

#include "dbus_menu.h"
#include "gobject_ref.h"
#include "shell/seam/desktop.h"

namespace shell::gtk {

// Whether the watcher on `bus` says a tray host has registered with it; no watcher, none that
// answers within a second, or one without its object yet: no host. Blocks for that answer.
bool tray_host_registered(GDBusConnection* bus);

class StatusNotifierItem final : public TrayItem {
 public:
  // `number` tells the items of one process apart; `app_id` names the application to the host.
  StatusNotifierItem(Ref<GDBusConnection> bus, int number, std::string app_id,
                     const TrayState& state, TrayEvents events);
  ~StatusNotifierItem() override;
  void update(const TrayState& state) override;

 private:
  static void on_call(GDBusConnection*, const char*, const char*, const char*, const char* method,
                      GVariant* args, GDBusMethodInvocation* invocation, gpointer self);
  static GVariant* on_get_property(GDBusConnection*, const char*, const char*, const char*,
                                   const char* name, GError**, gpointer self);
  void watcher_appeared();
  void watcher_vanished();
  void register_with_watcher();
  void registration_answered(const GError* error);
  void cancel_retry();
  void emit(const char* signal, GVariant* args = nullptr);

  Ref<GDBusConnection> bus_;
  std::string path_;
  std::string bus_name_;  // owned for the first item only; the others register by path
  std::string app_id_;
  TrayState state_;
  TrayEvents events_;
  std::unique_ptr<DbusMenu> menu_;
  guint registration_ = 0;
  guint name_owner_ = 0;
  guint watch_ = 0;
  guint retry_ = 0;       // the timer of the next try, while one is due
  int failures_ = 0;      // refusals in a row by the watcher of the moment
  unsigned attempt_ = 0;  // which watcher an answer is for
  // Lets a watcher's late answer find out that the item is gone.
  std::shared_ptr<StatusNotifierItem*> alive_;
};

}  // namespace shell::gtk
