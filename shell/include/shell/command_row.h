#pragma once
// One shape for every command a page may call, the shell's plug-in commands and an application's
// own alike: its name, the permission sets that grant it, its arguments, its answer and the code
// that answers it, written beside that code. The key of a call names the row.

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "shell/call_args.h"
#include "shell/expected.h"
#include "shell/invocation.h"

namespace shell {

// A plug-in command's key is "plugin:<module>|<command>"; an application command's is its bare
// name, with no module.
struct CommandKey {
  std::string_view module;  // empty for an application command
  std::string_view command;

  friend bool operator==(const CommandKey&, const CommandKey&) = default;
};

std::string command_key(std::string_view module, std::string_view command);
// The module and command of a plug-in command's key; nothing for any other name. A key without a
// bar names a module and no command.
std::optional<CommandKey> parse_plugin_key(std::string_view key);

template <typename State>
struct CommandRow {
  // Answers one call with a value or an error text. `state` is the one thing that carries
  // anything across calls; a command that answers later moves the call's reply out and returns
  // anything.
  using Run = Expected<Json> (*)(State& state, Invocation& call, const CallArgs& args);

  std::string_view module;  // empty for an application command
  std::string_view command;
  // The permission sets that grant it; empty entries are unused. A plug-in command that no set
  // grants is present in its module and refused by the rules. Application commands are outside
  // the rules and name none.
  std::array<std::string_view, 2> granted_by;
  std::string_view args;    // the argument object, as the page sends it
  std::string_view answer;  // the value the promise resolves with
  Run run = nullptr;        // none for a command that a plug-in of its own answers

  std::string key() const { return command_key(module, command); }
};

// Answers `call` with what `run` returns, or with its error text. Nothing thrown gets out: a
// page's input must never end the program, whatever a command missed.
void answer_call(Invocation& call, std::string_view command,
                 const std::function<Expected<Json>(const CallArgs&)>& run);

// Answers `call` with the row of `rows` named `command`; false, unanswered, when none is.
template <typename State>
bool answer_from(std::span<const CommandRow<State>> rows, State& state, Invocation& call,
                 std::string_view command) {
  auto row = std::ranges::find(rows, command, &CommandRow<State>::command);
  if (row == rows.end() || !row->run) return false;
  answer_call(call, command, [&](const CallArgs& args) { return row->run(state, call, args); });
  return true;
}

}  // namespace shell
