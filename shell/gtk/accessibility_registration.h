#pragma once
// Tells once when the desktop's accessibility registry lists this program among its
// applications. GTK 4.8 reports a window's first focus and activation a moment before that, and
// a screen reader that is running already drops them as coming from an application it does not
// know (measured with orca 43: it says nothing of the window and ignores its name changes until
// the focus moves). Nothing is told when there is no accessibility bus.

#include <functional>
#include <memory>

namespace shell::gtk {

class AccessibilityRegistration {
 public:
  explicit AccessibilityRegistration(std::function<void()> registered);
  AccessibilityRegistration(const AccessibilityRegistration&) = delete;
  AccessibilityRegistration& operator=(const AccessibilityRegistration&) = delete;
  ~AccessibilityRegistration();

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace shell::gtk
