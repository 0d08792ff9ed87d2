#pragma once
// What a page of another origin than the application's may do only on its user's gesture. WebKit
// says whether a navigation or a window.open() came from a gesture, but its gesture lasts for the
// whole event handler: one click could open any number of windows or save any number of files.
// The program's own record of the user's real presses (a button or a key) lets each press allow
// one such thing.

#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace shell {

class UserGestures {
 public:
  using Clock = std::chrono::steady_clock;
  // How long a press may wait for what it allows, as browsers let a gesture's effect trail it.
  static constexpr std::chrono::seconds kLifetime{5};
  // The gestured navigations remembered for the downloads they may start.
  static constexpr std::size_t kNavigationsKept = 8;

  // A real press of a button or a key in a window of the program. Presses do not pile up: an
  // unspent one is replaced.
  void pressed(Clock::time_point now);
  // Spends the last press for one thing it allows: false when none is unspent within kLifetime.
  bool spend_press(Clock::time_point now);

  // WebKit said that a navigation to `url` came with the user's gesture.
  void navigated_on_gesture(std::string url, Clock::time_point now);
  // Whether such a navigation asked for `url` within kLifetime; it is forgotten, so it allows
  // one download.
  bool take_navigation(std::string_view url, Clock::time_point now);

 private:
  std::optional<Clock::time_point> press_;
  struct Navigation {
    std::string url;
    Clock::time_point at;
  };
  std::deque<Navigation> navigations_;
};

}  // namespace shell
