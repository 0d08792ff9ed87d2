#pragma once
// A test build's window into the running program: a unix socket on which a test asks for a
// script to be run in window `main` (and for the commands seen so far). Never in the shipped
// program.

#include <map>
#include <memory>
#include <string>

#include "shell/app.h"

namespace quillmoor::test {

using CommandCounts = std::map<std::string, int>;

// Listens on the path in QUILLMOOR_PROBE_SOCKET once the windows exist. A request is one line of
// JSON: {"eval": "<async function body>"}, {"counts": true}, {"popup_views": true} (how many
// popup web views were made and how many are not finalised) or {"windows": true} (the shown
// windows' titles and title-bar labels, probe_windows.h); the answer is one line of JSON,
// {"ok": bool, "value": ...}.
shell::Plugin probe_plugin(std::shared_ptr<const CommandCounts> counts);

}  // namespace quillmoor::test
