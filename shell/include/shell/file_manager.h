#pragma once
// The desktop's file manager, which every backend provides.

#include <functional>
#include <string>

namespace shell {

// Asks the desktop's file manager to show the item at the absolute path `path` in its folder.
// Calls `done` on the main thread with whether a file manager took the request. Never blocks.
void show_in_file_manager(const std::string& path, std::function<void(bool shown)> done);

}  // namespace shell
