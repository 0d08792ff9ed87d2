#pragma once
// A start by the desktop's autostart entry at login: the user did not ask for the window, so it
// does not come to the front or take the focus, and the application still loads behind it.

#include <span>
#include <string>

namespace shell {

// How a window that its settings show at start first appears.
enum class FirstShow {
  as_set,     // as its settings have it
  hidden,     // not mapped: the tray icon is the way to it
  minimized,  // iconic in the task bar, without the focus
};

struct StartFacts {
  bool at_login = false;   // the start's arguments carry the autostart mark
  bool tray_host = false;  // a tray host is there to show the program's icon
};

// At login a window hides to the tray where there is one, and is minimised where there is none,
// so that it is never out of the user's reach. Any other start shows it as set.
FirstShow decide_first_show(const StartFacts& facts);

// Whether a later start (handed over by the single-instance activation) brings the windows to the
// front: one by the autostart entry, while the program already runs, does not.
bool raises_windows(std::span<const std::string> arguments);

}  // namespace shell
