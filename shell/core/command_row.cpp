/*
 * Converts between a module and command pair and its single text key, and runs a command's
 * function so that its result, error or exception becomes the call's reply.
 */
#include "shell/command_row.h"

#include <exception>

namespace shell {

namespace {
constexpr std::string_view kPluginPrefix = "plugin:";
}

std::string command_key(std::string_view module, std::string_view command) {
  // Without a module the key is the bare command; "window" and "close" give "plugin:window|close".
  if (module.empty()) return std::string(command);
  std::string key(kPluginPrefix);
  key.append(module).append("|").append(command);
  return key;
}

std::optional<CommandKey> parse_plugin_key(std::string_view key) {
  if (!key.starts_with(kPluginPrefix)) return std::nullopt;
  const std::string_view rest = key.substr(kPluginPrefix.size());
  const auto bar = rest.find('|');
  // Both parts are views into key, which must outlive them; without a bar the command is empty.
  if (bar == std::string_view::npos) return CommandKey{rest, {}};
  return CommandKey{rest.substr(0, bar), rest.substr(bar + 1)};
}

void answer_call(Invocation& call, std::string_view command,
                 const std::function<Expected<Json>(const CallArgs&)>& run) {
  const CallArgs args(call.args, command);
  try {
    Expected<Json> answer = run(args);
    // run may have answered through call.reply itself; its return value is then dropped.
    if (call.reply.answered()) return;
    if (answer) {
      call.reply.resolve(answer.value());
    } else {
      call.reply.reject(answer.error().text);
    }
  } catch (const std::exception& e) {
    if (!call.reply.answered()) call.reply.reject(std::string("command failed: ") + e.what());
  }
}

}  // namespace shell
