// Start at login: the program's entry in the user's autostart folder, written or removed.

#include <glib/gstdio.h>

#include <cerrno>
#include <cstring>

#include "gtk_desktop.h"
#include "shell/linux/program_file.h"
#include "shell/rules/autostart_entry.h"

namespace shell::gtk {

namespace {

std::string entry_path(const std::string& identifier) {
  return autostart_path(g_get_user_config_dir(), identifier);
}

}  // namespace

bool GtkDesktop::starts_at_login() const {
  return g_file_test(entry_path(identifier_).c_str(), G_FILE_TEST_IS_REGULAR);
}

Expected<Ok> GtkDesktop::set_start_at_login(bool on) {
  const std::string path = entry_path(identifier_);
  if (!on) {
    if (g_unlink(path.c_str()) != 0 && errno != ENOENT) {
      return Error{"cannot remove " + path + ": " + std::strerror(errno)};
    }
    return Ok{};
  }
  // The program as it runs now, so that a build outside the package starts itself.
  auto executable = linux_desktop::running_executable();
  if (!executable) return Error{"cannot tell the program's path: " + executable.error().text};
  auto entry = autostart_entry(product_name_, identifier_, executable.value());
  if (!entry) return entry.error();
  GCharPtr folder(g_path_get_dirname(path.c_str()));
  if (g_mkdir_with_parents(folder.get(), 0700) != 0) {
    return Error{"cannot make " + std::string(folder.get()) + ": " + std::strerror(errno)};
  }
  // Written whole or not at all: the session never reads half an entry.
  GError* raw = nullptr;
  if (!g_file_set_contents(path.c_str(), entry.value().c_str(),
                           static_cast<gssize>(entry.value().size()), &raw)) {
    ErrorPtr write_error(raw);
    return Error{"cannot write " + path + ": " + write_error->message};
  }
  return Ok{};
}

}  // namespace shell::gtk
