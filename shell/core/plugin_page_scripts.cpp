/*
 * Completes the list of page scripts: the seal goes last, then every script gets the page API's
 * global name as a quoted string.
 */
#include "plugin_page_scripts.h"

#include <nlohmann/json.hpp>

namespace shell::scripts {
extern const std::string_view seal_page_api;
}

namespace shell {

namespace {

// The name is the application's, an identifier; JSON quoting keeps any name inert anyway.
std::string with_global_name(std::string script, std::string_view global_name) {
  constexpr std::string_view placeholder = "\"@GLOBAL@\"";
  const std::string quoted = nlohmann::json(global_name).dump();
  for (auto at = script.find(placeholder); at != std::string::npos;
       at = script.find(placeholder, at + quoted.size())) {
    script.replace(at, placeholder.size(), quoted);
  }
  return script;
}

}  // namespace

std::vector<std::string> plugin_page_scripts(std::vector<std::string> scripts,
                                             std::string_view global_name) {
  // Added before the loop so that the seal's own placeholder is filled in too, and at the end
  // because a plug-in script running after it would find the object frozen.
  scripts.emplace_back(scripts::seal_page_api);
  for (auto& script : scripts) script = with_global_name(std::move(script), global_name);
  return scripts;
}

}  // namespace shell
