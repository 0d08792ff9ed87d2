#include "user_folders.h"

#include <pwd.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <utility>

#include "path_arithmetic.h"

namespace shell {

namespace {

// A folder's path as it is answered: normalised, without a trailing slash.
std::string folder_path(std::string_view path) {
  std::string out = paths::normalize(path);
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

// A base-folder variable counts only when it holds an absolute path; the convention says to
// ignore a relative one.
std::string base_folder(const FolderEnvironment& env, std::string_view variable,
                        std::string_view fallback) {
  if (auto value = env.variable(variable); value && paths::is_absolute(*value)) {
    return folder_path(*value);
  }
  return folder_path(paths::join(std::array<std::string, 2>{env.home, std::string(fallback)}));
}

struct NamedFolder {
  std::string_view name;
  SpecialFolder kind;
  std::string_view fallback;  // under home, or "" for none
};

// Downloads and the desktop have a folder even where none is set up, as the rest of the shell
// assumes (downloads land in ~/Downloads then).
constexpr NamedFolder kSpecialFolders[] = {
    {"desktop", SpecialFolder::desktop, "Desktop"},
    {"download", SpecialFolder::download, "Downloads"},
    {"documents", SpecialFolder::documents, ""},
    {"pictures", SpecialFolder::pictures, ""},
    {"music", SpecialFolder::music, ""},
    {"videos", SpecialFolder::videos, ""},
    {"public", SpecialFolder::public_share, ""},
    {"templates", SpecialFolder::templates, ""},
};

std::string under(std::string folder, std::string_view child) {
  return folder_path(
      paths::join(std::array<std::string, 2>{std::move(folder), std::string(child)}));
}

}  // namespace

Expected<std::string> user_folder(std::string_view name, const FolderEnvironment& env) {
  if (name == "home") return env.home;
  if (name == "config") return base_folder(env, "XDG_CONFIG_HOME", ".config");
  if (name == "data") return base_folder(env, "XDG_DATA_HOME", ".local/share");
  if (name == "cache") return base_folder(env, "XDG_CACHE_HOME", ".cache");
  if (name == "app_config")
    return under(base_folder(env, "XDG_CONFIG_HOME", ".config"), env.identifier);
  if (name == "app_data")
    return under(base_folder(env, "XDG_DATA_HOME", ".local/share"), env.identifier);
  if (name == "app_cache")
    return under(base_folder(env, "XDG_CACHE_HOME", ".cache"), env.identifier);
  if (name == "runtime") {
    auto value = env.variable("XDG_RUNTIME_DIR");
    if (value && paths::is_absolute(*value)) return folder_path(*value);
    return Error{"no runtime folder is set up for this session"};
  }
  if (name == "temp") {
    auto value = env.variable("TMPDIR");
    return value && paths::is_absolute(*value) ? folder_path(*value) : std::string("/tmp");
  }
  for (const NamedFolder& folder : kSpecialFolders) {
    if (name != folder.name) continue;
    if (auto found = env.special ? env.special(folder.kind) : std::nullopt) {
      return folder_path(*found);
    }
    if (!folder.fallback.empty()) return under(env.home, folder.fallback);
    return Error{"no " + std::string(name) + " folder is set up for this user"};
  }
  return Error{"unknown directory `" + std::string(name) + "`"};
}

FolderEnvironment process_folder_environment(std::string identifier, const Platform& platform) {
  FolderEnvironment env;
  env.variable = [](std::string_view name) -> std::optional<std::string> {
    const char* value = std::getenv(std::string(name).c_str());
    if (!value || !*value) return std::nullopt;
    return std::string(value);
  };
  if (auto home = env.variable("HOME")) {
    env.home = *home;
  } else if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) {
    env.home = entry->pw_dir;
  } else {
    env.home.assign(1, '/');  // not `= "/"`, which GCC 12 at -O3 flags with a false -Wrestrict
  }
  env.special = [&platform](SpecialFolder kind) { return platform.special_folder(kind); };
  env.identifier = std::move(identifier);
  return env;
}

}  // namespace shell
