#pragma once
// A real desktop notification daemon on a test's desktop: the freedesktop notification service
// on its session bus, read and clicked through its own control tool.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "desktop.h"
#include "test_support.h"

namespace quillmoor::test {

struct DesktopNotification {
  std::string app_name, summary, body, icon;
};

class NotificationDaemon {
 public:
  // Started, and owning the service name, or nothing.
  static std::unique_ptr<NotificationDaemon> start(Desktop& desktop);
  explicit NotificationDaemon(Desktop& desktop) : desktop_(desktop) {}  // use start()

  int displayed();
  // What the daemon printed and counts, for failure messages.
  std::string log();
  // Performs the default action of the topmost notification shown, as a click on it does.
  bool click_first();
  // Closes all shown notifications, then gives every one closed so far, oldest first.
  std::vector<DesktopNotification> close_all_and_read_history();

 private:
  std::optional<std::string> control(const std::vector<std::string>& args);

  Desktop& desktop_;
  TempDir dir_;
  std::optional<ChildProcess> display_;  // on a Wayland desktop, where the daemon draws
  std::optional<ChildProcess> daemon_;
};

}  // namespace quillmoor::test
