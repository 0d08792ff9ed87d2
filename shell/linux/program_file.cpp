/*
 * Asks the system for the program's name and executable path, and sorts that path into a bundle
 * type by its prefix alone, without touching the disk.
 */
#include "shell/linux/program_file.h"

#include <errno.h>

#include <filesystem>
#include <system_error>

namespace shell::linux_desktop {

std::string_view program_name() {
  return program_invocation_short_name;
}

Expected<std::string> running_executable() {
  std::error_code error;
  auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return Error{error.message()};
  return path.string();
}

// The trailing slash matters: "/usrlocal/app" is "unpackaged". So is an empty path.
std::string bundle_type(std::string_view executable) {
  return executable.starts_with("/usr/") ? "deb" : "unpackaged";
}

}  // namespace shell::linux_desktop
