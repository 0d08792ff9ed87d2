#pragma once
// What keeps a test away from the user's own session: folders of its own for what a program
// keeps of its user, and a session bus of its own or none at all.

#include <map>
#include <optional>
#include <string>

#include "child_process.h"
#include "temp_dir.h"

namespace shell::testing {

// XDG_DATA_HOME, XDG_CACHE_HOME and XDG_CONFIG_HOME under `root`, and a session bus address that
// leads nowhere, so that GLib neither finds the user's bus nor starts one.
std::map<std::string, std::string> private_folders_without_bus(const std::string& root);

// Sets those for this process.
void isolate_this_process(const std::string& root);

// A session bus in `dir`, once it listens; its address, or nothing. What it starts on demand (the
// accessibility bus among them) keeps its sockets in `dir` too, not in a folder of the user's that
// other tests share.
std::optional<std::string> start_session_bus(const TempDir& dir, std::optional<ChildProcess>& bus);

}  // namespace shell::testing
