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

// Whether `field` (a WindowSettings member's name) asks for anything beyond the default in
// `settings`. A maximum size asks for nothing on a window that cannot be resized. Names that are
// no field ask for nothing.
bool asks_beyond_default(const WindowSettings& settings, std::string_view field);

// The first of `unsupported` that `settings` asks for, in the record's order; nothing when the
// backend can honour the whole record.
std::optional<std::string> refused_setting(const WindowSettings& settings,
                                           std::span<const std::string_view> unsupported);

}  // namespace shell
