#pragma once
// Every plug-in command that the shell knows: its key, the permission sets that grant it, its
// arguments and its answer. The access rules are resolved from it and the modules' tests read it.

#include <array>
#include <span>
#include <string>
#include <string_view>

namespace shell {

struct CommandSpec {
  std::string_view module;  // the key is "plugin:" + module + "|" + command
  std::string_view command;
  // The permission sets that grant it; empty entries are unused. A command that no set grants is
  // present in its module and refused by the rules.
  std::array<std::string_view, 2> granted_by;
  std::string_view args;    // the argument object, as the page sends it
  std::string_view answer;  // the value the promise resolves with

  std::string key() const;
};

std::span<const CommandSpec> command_table();

// The sets that one permission of a capability stands for: "core:default" is the default sets of
// all nine core modules; any other name is one set of the table.
std::span<const std::string_view> permission_sets(std::string_view permission);

}  // namespace shell
