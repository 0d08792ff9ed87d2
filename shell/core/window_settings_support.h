#pragma once
// Whether a backend can honour the settings a window is created with. A backend names the fields
// it cannot carry out; a window that asks any of them for more than the default is refused at
// start-up, so that no setting says one thing and does another.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "shell/window_settings.h"

namespace shell {

// The first of `unsupported` (WindowSettings members' names) that `settings` asks for beyond its
// default, in the record's order; nothing when the backend can honour the whole record. A maximum
// size asks for nothing on a window that cannot be resized; names that are no field ask for
// nothing.
std::optional<std::string> refused_setting(const WindowSettings& settings,
                                           std::span<const std::string_view> unsupported);

}  // namespace shell
