/*
 * Maps a folder kind to a path using the lookups held in an XdgEnvironment. process_environment
 * fills that from the real process, while xdg_folder reads nothing but what it is given, so other
 * lookups can stand in. Base folders fall back to a place under home and the temporary folder to
 * /tmp; the runtime folder and the user's own folders have no fallback and may come back empty.
 */
#include "shell/linux/xdg_folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <utility>

namespace shell::linux_desktop {

namespace {

bool absolute(const std::string& path) {
  return !path.empty() && path.front() == '/';
}

std::optional<std::string> absolute_variable(const XdgEnvironment& env, std::string_view name) {
  // Calling an empty std::function throws, so a missing lookup is treated as an unset variable.
  auto value = env.variable ? env.variable(name) : std::nullopt;
  if (value && absolute(*value)) return value;
  return std::nullopt;
}

std::string base_folder(const XdgEnvironment& env, std::string_view variable,
                        std::string_view under_home) {
  if (auto value = absolute_variable(env, variable)) return *value;
  // Avoids a double slash: home "/" gives "/.config", and "/home/u" gives "/home/u/.config".
  const bool slash = !env.home.empty() && env.home.back() == '/';
  return env.home + (slash ? "" : "/") + std::string(under_home);
}

}  // namespace

std::optional<std::string> xdg_folder(Folder kind, const XdgEnvironment& env) {
  switch (kind) {
    case Folder::home:
      return env.home;
    case Folder::config:
      return base_folder(env, "XDG_CONFIG_HOME", ".config");
    case Folder::data:
      return base_folder(env, "XDG_DATA_HOME", ".local/share");
    case Folder::cache:
      return base_folder(env, "XDG_CACHE_HOME", ".cache");
    case Folder::runtime:
      // No substitute under home: an unset or relative value gives nothing, and the caller must
      // cope.
      return absolute_variable(env, "XDG_RUNTIME_DIR");
    case Folder::temp:
      return absolute_variable(env, "TMPDIR").value_or("/tmp");
    case Folder::desktop:
    case Folder::download:
    case Folder::documents:
    case Folder::pictures:
    case Folder::music:
    case Folder::videos:
    case Folder::public_share:
    case Folder::templates:
      break;
  }
  auto found = env.user_dirs ? env.user_dirs(kind) : std::nullopt;
  if (found && absolute(*found)) return found;
  return std::nullopt;
}

XdgEnvironment process_environment(std::function<std::optional<std::string>(Folder)> user_dirs) {
  XdgEnvironment env;
  env.variable = [](std::string_view name) -> std::optional<std::string> {
    const char* value = std::getenv(std::string(name).c_str());
    if (!value || !*value) return std::nullopt;
    return std::string(value);
  };
  if (auto home = env.variable("HOME")) {
    env.home = *home;
  } else if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) {
    // The passwd entry lies in storage that a later getpwuid call may overwrite, so the path is
    // copied at once.
    env.home = entry->pw_dir;
  } else {
    env.home.assign(1, '/');  // not `= "/"`, which GCC 12 at -O3 flags with a false -Wrestrict
  }
  env.user_dirs = std::move(user_dirs);
  return env;
}

}  // namespace shell::linux_desktop
