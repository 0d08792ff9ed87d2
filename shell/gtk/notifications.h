#pragma once
// Web notifications as desktop notifications: granted to the content origins only, shown
// through the application, and a click brings the window forward and tells the page.

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "desktop_notifier.h"
#include "gobject_ref.h"
#include "shell/context.h"
#include "shell/start_bound.h"

namespace shell::gtk {

class Notifications {
 public:
  // Grants the content origins before any web process starts. Must come before the first view.
  // The notifier must outlive this.
  Notifications(DesktopNotifier& notifier, const Context& context);
  Notifications(const Notifications&) = delete;
  Notifications& operator=(const Notifications&) = delete;
  ~Notifications();

  // Shows the view's notifications, raising `window` when one is clicked; refuses the view's
  // requests for permission. Both stay alive as long as this.
  void watch(WebKitWebView* view, GtkWindow* window);

 private:
  struct Shown {
    Ref<WebKitNotification> notification;
    Ref<GtkWindow> window;
    SignalConnection closed;
  };

  // One watched view's handlers, dropped with this or once the view has gone.
  struct Watched {
    Notifications* self;
    GtkWindow* window;  // holds the view, so it lives as long as the handlers
    SignalConnection show;
    SignalConnection permission;
  };

  bool show(WebKitNotification* notification, GtkWindow* window);
  void clicked(std::uint64_t id);
  void withdraw(std::uint64_t id);
  void grant() const;  // the content origins hold the permission
  static std::string desktop_id(std::uint64_t id);

  DesktopNotifier& notifier_;
  std::vector<std::string> origins_;
  SignalConnection initialize_;
  StartGate shows_{kNotificationLimits, "notifications"};
  std::map<std::uint64_t, Shown> shown_;
  std::vector<std::unique_ptr<Watched>> watched_;
  std::shared_ptr<Notifications*> alive_;  // cleared when this goes, for the desktop's late clicks
};

}  // namespace shell::gtk
