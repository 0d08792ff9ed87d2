#pragma once
// Whether the web data folder can keep the cookie store: a folder that is read-only, cannot be
// made, or is on a full file system, and a store that is not a database, are found at start-up
// instead of by the network process, which would lose every cookie write without a word.

#include <optional>
#include <string>

namespace shell::gtk {

enum class WebDataUse {
  on_disk,            // the folder and the cookie store as usual
  cookies_in_memory,  // the folder works, the cookie store does not: keep cookies for this run
  in_memory,          // nothing can be written there: every piece of web data for this run only
};

struct WebDataCheck {
  WebDataUse use = WebDataUse::on_disk;
  std::string problem;  // what is wrong, for the user; empty when nothing is
};

// Makes `folder` when it is missing, and writes and removes a small file in it.
WebDataCheck check_web_data_folder(const std::string& folder, const std::string& cookie_store);

}  // namespace shell::gtk
