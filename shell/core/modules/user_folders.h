#pragma once
// Where the well-known folders of the user are: the XDG base folders from the environment, the
// user folders (downloads, pictures, ...) as the platform has them set up.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "shell/expected.h"
#include "shell/platform.h"

namespace shell {

struct FolderEnvironment {
  std::function<std::optional<std::string>(std::string_view name)> variable;  // the environment's
  std::string home;
  std::function<std::optional<std::string>(SpecialFolder)> special;  // the platform's answer
  std::string identifier;  // the application's, for app_config, app_data and app_cache
};

// The folder that `name` stands for ("home", "config", ..., "download", "app_data", "temp"), or
// why there is none.
Expected<std::string> user_folder(std::string_view name, const FolderEnvironment& env);

// The environment of this process, with the user folders as `platform` has them; it must outlive
// the answer.
FolderEnvironment process_folder_environment(std::string identifier, const Platform& platform);

}  // namespace shell
