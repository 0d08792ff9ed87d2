#pragma once
// When a tray item asks the desktop's tray watcher again after the watcher refused it. A watcher
// may own its bus name before its object is there (the order at login), and answers in between
// as if it had none.

#include <chrono>
#include <optional>
#include <string_view>

namespace shell {

inline constexpr int kTrayRegistrationTries = 10;

// The wait before the next try after `failures` refusals in a row (1 for the first), for a refusal
// with the D-Bus error name `error`; nothing when asking again would not help (the watcher
// refused the item itself, or has gone, and its return is heard of anyway) or the tries are spent.
std::optional<std::chrono::milliseconds> tray_registration_retry(int failures,
                                                                 std::string_view error);

}  // namespace shell
