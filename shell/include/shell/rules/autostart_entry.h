#pragma once
// Start at login on an XDG desktop: a desktop entry in the user's autostart folder
// ($XDG_CONFIG_HOME/autostart), which the session starts at login, named for the program's
// identifier so that it is the program's own and found again to be removed.

#include <string>
#include <string_view>

#include "shell/expected.h"

namespace shell {

// <config_home>/autostart/<identifier>.desktop
std::string autostart_path(std::string_view config_home, std::string_view identifier);

// The entry's text: the program at `executable` (an absolute path), started with the autostart
// mark alone (kAutostartArgument, shell/deep_link.h), so that it starts quietly.
// The path is quoted for the Exec key as the Desktop Entry specification has it; a path that is
// not absolute, or that holds a control character (a line break would begin a key of its own),
// is refused.
Expected<std::string> autostart_entry(std::string_view product_name, std::string_view identifier,
                                      std::string_view executable);

}  // namespace shell
