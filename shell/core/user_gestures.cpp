/*
 * Remembers the latest press and a short queue of navigations, each of which can be used once and
 * only within kLifetime. The caller supplies the time.
 */
#include "shell/rules/user_gestures.h"

#include <algorithm>
#include <utility>

namespace shell {

void UserGestures::pressed(Clock::time_point now) {
  press_ = now;
}

bool UserGestures::spend_press(Clock::time_point now) {
  // Taken out before its age is checked, so a stale press is cleared too.
  const auto press = std::exchange(press_, std::nullopt);
  return press && now - *press <= kLifetime;
}

void UserGestures::navigated_on_gesture(std::string url, Clock::time_point now) {
  navigations_.push_back({std::move(url), now});
  if (navigations_.size() > kNavigationsKept) navigations_.pop_front();
}

bool UserGestures::take_navigation(std::string_view url, Clock::time_point now) {
  // Expired entries go first, so the match is a live one; equal URLs are used up oldest first.
  std::erase_if(navigations_, [now](const Navigation& n) { return now - n.at > kLifetime; });
  const auto found =
      std::ranges::find_if(navigations_, [url](const Navigation& n) { return n.url == url; });
  if (found == navigations_.end()) return false;
  navigations_.erase(found);
  return true;
}

}  // namespace shell
