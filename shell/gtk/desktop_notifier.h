#pragma once
// Desktop notifications through the freedesktop notification service on the session bus, with
// a callback for a click on one.

#include <gio/gio.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "gobject_ref.h"

namespace shell::gtk {

class DesktopNotifier {
 public:
  // `app_name` and `icon` (an icon name) go with every notification.
  DesktopNotifier(std::string app_name, std::string icon);
  DesktopNotifier(const DesktopNotifier&) = delete;
  DesktopNotifier& operator=(const DesktopNotifier&) = delete;
  ~DesktopNotifier();

  // Shows a notification under `key`, replacing the one shown under it before. `on_click` runs
  // on the main thread when the user clicks it. Without a notification service, nothing shows.
  void show(const std::string& key, const std::string& title, const std::string& body,
            std::function<void()> on_click);
  void withdraw(const std::string& key);

 private:
  void shown(const std::string& key, std::uint32_t id, std::function<void()> on_click);
  void forget(std::uint32_t id);

  std::string app_name_, icon_;
  Ref<GDBusConnection> bus_;
  guint action_subscription_ = 0, closed_subscription_ = 0;
  std::map<std::string, std::uint32_t> ids_;  // key -> the service's id
  std::map<std::uint32_t, std::pair<std::string, std::function<void()>>> shown_;
  std::shared_ptr<DesktopNotifier*> alive_;  // lets replies that come after this go find nothing
};

}  // namespace shell::gtk
