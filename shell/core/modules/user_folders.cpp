#include "user_folders.h"

#include <array>
#include <optional>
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

std::string under(std::string_view folder, std::string_view child) {
  return folder_path(
      paths::join(std::array<std::string, 2>{std::string(folder), std::string(child)}));
}

struct NamedFolder {
  std::string_view name;
  Folder kind;
  bool own = false;                // the application's folder under it
  std::string_view fallback = "";  // under home where the platform has none, or "" for none
};

// Downloads and the desktop have a folder even where none is set up, as the rest of the shell
// assumes (downloads land in ~/Downloads then).
constexpr NamedFolder kFolders[] = {
    {"home", Folder::home},
    {"config", Folder::config},
    {"data", Folder::data},
    {"cache", Folder::cache},
    {"app_config", Folder::config, true},
    {"app_data", Folder::data, true},
    {"app_cache", Folder::cache, true},
    {"runtime", Folder::runtime},
    {"temp", Folder::temp},
    {"desktop", Folder::desktop, false, "Desktop"},
    {"download", Folder::download, false, "Downloads"},
    {"documents", Folder::documents},
    {"pictures", Folder::pictures},
    {"music", Folder::music},
    {"videos", Folder::videos},
    {"public", Folder::public_share},
    {"templates", Folder::templates},
};

}  // namespace

Expected<std::string> user_folder(std::string_view name, std::string_view identifier,
                                  const Platform& platform) {
  for (const NamedFolder& folder : kFolders) {
    if (name != folder.name) continue;
    std::optional<std::string> found = platform.folder(folder.kind);
    if (!found && !folder.fallback.empty()) {
      if (auto home = platform.folder(Folder::home)) return under(*home, folder.fallback);
    }
    if (!found) {
      return Error{"no " + std::string(name) + " folder is set up for this " +
                   (folder.kind == Folder::runtime ? "session" : "user")};
    }
    return folder.own ? under(*found, identifier) : folder_path(*found);
  }
  return Error{"unknown directory `" + std::string(name) + "`"};
}

}  // namespace shell
