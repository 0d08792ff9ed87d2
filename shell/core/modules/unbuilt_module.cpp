#include <algorithm>

#include "command_table.h"
#include "core_modules.h"

namespace shell {

Plugin unbuilt_module(std::string_view module) {
  Plugin plugin;
  plugin.name = std::string(module);
  plugin.handle = [](Invocation& call, std::string_view) {
    // The router names the module by this plug-in; the table knows whether the command exists.
    const bool known = std::ranges::any_of(
        command_table(), [&](const CommandSpec& row) { return row.key() == call.name; });
    if (!known) return false;
    call.reply.reject("Command " + call.name + " is not available yet");
    return true;
  };
  return plugin;
}

}  // namespace shell
