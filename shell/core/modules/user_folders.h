#pragma once
// Where the well-known folders of the user are, by the XDG base and user-folder conventions.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "shell/expected.h"

namespace shell {

struct FolderEnvironment {
  std::function<std::optional<std::string>(std::string_view name)> variable;  // the environment's
  std::string home;
  std::string user_dirs;   // the text of the user-folder file (user-dirs.dirs), or ""
  std::string identifier;  // the application's, for app_config, app_data and app_cache
};

// The folder that `name` stands for ("home", "config", ..., "download", "app_data", "temp"), or
// why there is none.
Expected<std::string> user_folder(std::string_view name, const FolderEnvironment& env);

// The environment of this process.
FolderEnvironment process_folder_environment(std::string identifier);

}  // namespace shell
