#pragma once
// Where a run keeps its web data, and whether it keeps any: the one rule for the network
// session's folders, the cookie store and the file of remembered answers.

#include <string>
#include <string_view>

#include "shell/context.h"

namespace shell {

class Platform;

// A private session keeps nothing on disk: no cookies, no cache, nothing remembered. The first
// window's settings say so for the whole run, as the network session is one for every window.
bool private_session(const Context& context);

struct WebDataPaths {
  std::string data;        // the application's data folder, the same as the app_data folder
  std::string cache;       // its cache folder
  std::string cookies;     // the cookie store in the data folder
  std::string remembered;  // the remembered answers in the data folder
};

// The folders of the application `identifier` where `platform` keeps the user's data and cache.
WebDataPaths web_data_paths(std::string_view identifier, const Platform& platform);

}  // namespace shell
