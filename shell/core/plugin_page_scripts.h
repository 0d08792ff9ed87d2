#pragma once
// The page scripts that follow the page API in every page: the plug-ins' own, then the seal.

#include <string>
#include <string_view>
#include <vector>

namespace shell {

// The plug-ins' scripts in order, each with the page API's global name in place of "@GLOBAL@",
// then the script that freezes the page API object: the plug-ins attach their modules before it,
// and no script of the page can add or replace one after it.
std::vector<std::string> plugin_page_scripts(std::vector<std::string> scripts,
                                             std::string_view global_name);

}  // namespace shell
