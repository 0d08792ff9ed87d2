#pragma once
// The user's well-known folders by the names pages use ("home", "download", "app_data", ...): the
// platform says where each is; the application's own folders are its identifier's under them.

#include <string>
#include <string_view>

#include "shell/expected.h"
#include "shell/seam/platform.h"

namespace shell {

// The folder that `name` stands for, normalised and without a trailing slash, or why there is
// none. `identifier` names the app_config, app_data and app_cache folders.
Expected<std::string> user_folder(std::string_view name, std::string_view identifier,
                                  const Platform& platform);

}  // namespace shell
