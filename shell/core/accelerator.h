#pragma once
// Accelerators as pages write them, read into the desktop's key names.

#include <string_view>

#include "shell/expected.h"
#include "shell/seam/desktop.h"

namespace shell {

// "CmdOrCtrl+Shift+Q", "Alt+F4", "Ctrl+Plus": modifiers, then one key, joined by "+".
Expected<Accelerator> parse_accelerator(std::string_view text);

}  // namespace shell
