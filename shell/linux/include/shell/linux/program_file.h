#pragma once
// The running program as Linux tells it: its name and the file it runs from, and what that file's
// place says about how it was installed.

#include <string>
#include <string_view>

#include "shell/expected.h"

namespace shell::linux_desktop {

// The name the program was started under, without its folder, for the lines it writes on
// standard error. Lives as long as the process.
std::string_view program_name();

// The absolute path of the program's executable, or the system's reason why it cannot be told.
Expected<std::string> running_executable();

// "deb" for a program under /usr, where the package puts it; "unpackaged" for any other place (a
// build folder, a path that could not be told).
std::string bundle_type(std::string_view executable);

}  // namespace shell::linux_desktop
