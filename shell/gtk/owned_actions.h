#pragma once
// Named actions added to an action map (a window's, the application's) that reach their receiver
// only while the receiver holds them: a map may keep its actions for longer (a window's until it
// is finalised), and an action activated after the receiver has gone then does nothing.

#include <gio/gio.h>

#include <functional>
#include <memory>
#include <vector>

namespace shell::gtk {

struct ActionEntry {
  const char* name;
  std::function<void()> activate;
};

class OwnedActions {
 public:
  OwnedActions() = default;
  OwnedActions(GActionMap* map, std::vector<ActionEntry> entries);
  OwnedActions(OwnedActions&&) = default;
  OwnedActions& operator=(OwnedActions&&) = default;

 private:
  // Each action holds a weak reference to its callback, which lives here.
  std::vector<std::shared_ptr<std::function<void()>>> callbacks_;
};

}  // namespace shell::gtk
