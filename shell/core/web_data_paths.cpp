#include "shell/backend/web_data_paths.h"

#include <utility>

#include "modules/user_folders.h"

namespace shell {

bool private_session(const Context& context) {
  return !context.windows.empty() && context.windows.front().private_browsing;
}

WebDataPaths web_data_paths(const FolderEnvironment& env) {
  // Both folders have a fallback under home, so there is always an answer.
  WebDataPaths paths;
  if (auto data = user_folder("app_data", env)) paths.data = std::move(data).value();
  if (auto cache = user_folder("app_cache", env)) paths.cache = std::move(cache).value();
  paths.cookies = paths.data + "/cookies.sqlite";
  paths.remembered = paths.data + "/remembered.json";
  return paths;
}

WebDataPaths web_data_paths(std::string_view identifier, const Platform& platform) {
  return web_data_paths(process_folder_environment(std::string(identifier), platform));
}

}  // namespace shell
