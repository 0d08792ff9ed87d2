#pragma once
// Every plug-in command that the shell knows: its key, the permission sets that grant it, its
// arguments, its answer and, for a core module's command, the code that answers it. The access
// rules are resolved from it and each core module is made from its rows.

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "modules/call_args.h"
#include "shell/expected.h"
#include "shell/invocation.h"

namespace shell {

class CoreModules;

// Answers one call with a value or an error text; the module's state is the one argument that
// carries anything across calls.
using CommandRun = Expected<Json> (*)(CoreModules& modules, Invocation& call, const CallArgs& args);

struct CommandSpec {
  std::string_view module;  // the key is "plugin:" + module + "|" + command
  std::string_view command;
  // The permission sets that grant it; empty entries are unused. A command that no set grants is
  // present in its module and refused by the rules.
  std::array<std::string_view, 2> granted_by;
  std::string_view args;     // the argument object, as the page sends it
  std::string_view answer;   // the value the promise resolves with
  CommandRun run = nullptr;  // none for a command that a plug-in of its own answers

  std::string key() const;
};

std::span<const CommandSpec> command_table();

// The sets that one permission of a capability stands for: "core:default" is the default sets of
// all nine core modules; any other name is one set of the table.
std::span<const std::string_view> permission_sets(std::string_view permission);

// The rows of the core modules that are written beside their code.
std::span<const CommandSpec> window_commands();
std::span<const CommandSpec> webview_commands();
std::span<const CommandSpec> image_commands();

}  // namespace shell
