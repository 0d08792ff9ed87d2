#pragma once
// The command table's parts: each module's rows, written beside its code, and the permission sets
// that grant them.

#include <span>
#include <string_view>

#include "shell/plugin_commands.h"

namespace shell {

// The sets that one permission of a capability stands for: "core:default" is the default sets of
// all nine core modules; any other name is one set of the table.
std::span<const std::string_view> permission_sets(std::string_view permission);

// The rows of the core modules that are written beside their code; the others are members of
// CoreModules, whose state they use.
std::span<const CommandSpec> window_commands();
std::span<const CommandSpec> webview_commands();
std::span<const CommandSpec> image_commands();
// The system opener's, answered by its plug-in.
std::span<const CommandSpec> opener_commands();

}  // namespace shell
