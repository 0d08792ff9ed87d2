/*
 * Decides whether a window.open() gets a view, and describes new windows as navigation requests
 * for the navigation rule to judge.
 */
#include "shell/rules/popup_rule.h"

#include <utility>

namespace shell {

bool window_open_gets_view(bool user_gesture, bool from_popup, UserGestures& gestures,
                           UserGestures::Clock::time_point now) {
  // spend_press comes last on purpose: a press is used up only when the other two conditions
  // already hold.
  return user_gesture && !from_popup && gestures.spend_press(now);
}

NavigationRequest window_open_request(std::string target, NewViewSource source, ViewSize asked,
                                      ViewSize opener) {
  if (source == NewViewSource::link) {
    return {NavigationKind::blank_target, NavigationFrame::frame, std::move(target), true};
  }
  // Both sides must be given and at least one differ from the opener's. From a 1200x800 opener,
  // 500x600 is a popup; 1200x800 and 500x0 are ordinary windows.
  const bool popup = asked.width > 0 && asked.height > 0 &&
                     (asked.width != opener.width || asked.height != opener.height);
  return {popup ? NavigationKind::window_open_popup : NavigationKind::window_open,
          NavigationFrame::frame, std::move(target), true};
}

NavigationRequest noopener_request(std::string target) {
  return {NavigationKind::window_open, NavigationFrame::frame, std::move(target), true};
}

NavigationRequest held_window_request(std::string target) {
  return {NavigationKind::window_open, NavigationFrame::frame, std::move(target), true};
}

ViewSize popup_window_size(ViewSize asked) {
  // Each side falls back by itself: 500x0 keeps its width and takes the default height.
  return {asked.width > 0 ? asked.width : kPopupDefaultSize.width,
          asked.height > 0 ? asked.height : kPopupDefaultSize.height};
}

}  // namespace shell
