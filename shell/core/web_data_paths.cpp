#include "shell/rules/web_data_paths.h"

#include <utility>

#include "modules/user_folders.h"

namespace shell {

bool private_session(const Context& context) {
  return !context.windows.empty() && context.windows.front().private_browsing;
}

WebDataPaths web_data_paths(std::string_view identifier, const Platform& platform) {
  // A platform has both folders, each with a place of its own under home.
  WebDataPaths paths;
  if (auto data = user_folder("app_data", identifier, platform)) {
    paths.data = std::move(data).value();
  }
  if (auto cache = user_folder("app_cache", identifier, platform)) {
    paths.cache = std::move(cache).value();
  }
  paths.cookies = paths.data + "/cookies.sqlite";
  paths.remembered = paths.data + "/remembered.json";
  return paths;
}

}  // namespace shell
