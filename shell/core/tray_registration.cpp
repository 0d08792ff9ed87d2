#include "shell/rules/tray_registration.h"

#include <algorithm>
#include <array>

namespace shell {

namespace {

// What a bus or a watcher answers while the watcher's object or interface is not yet there, or
// while the watcher is too busy starting to answer at all.
constexpr std::array<std::string_view, 6> kNotYet = {
    "org.freedesktop.DBus.Error.UnknownObject", "org.freedesktop.DBus.Error.UnknownInterface",
    "org.freedesktop.DBus.Error.UnknownMethod", "org.freedesktop.DBus.Error.NoReply",
    "org.freedesktop.DBus.Error.Timeout",       "org.freedesktop.DBus.Error.TimedOut",
};

constexpr std::chrono::milliseconds kFirstWait{100};
constexpr std::chrono::milliseconds kLongestWait{5000};

}  // namespace

std::optional<std::chrono::milliseconds> tray_registration_retry(int failures,
                                                                 std::string_view error) {
  if (failures < 1 || failures >= kTrayRegistrationTries) return std::nullopt;
  if (std::ranges::find(kNotYet, error) == kNotYet.end()) return std::nullopt;
  // Doubling from the first wait: some twenty seconds in all before giving up.
  return std::min(kLongestWait, kFirstWait * (1 << (failures - 1)));
}

}  // namespace shell
