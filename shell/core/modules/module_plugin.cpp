#include "module_plugin.h"

#include <algorithm>
#include <exception>

#include "command_table.h"
#include "shell/module_services.h"

namespace shell {

namespace {

template <typename Run>
void answer(Invocation& call, std::string_view command, Run&& run) {
  const CallArgs args(call.args, command);
  // A page's input must never end the program, whatever a handler missed: nothing throws out of
  // here into the platform's callbacks.
  try {
    Expected<Json> answer = run(call, args);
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

}  // namespace

Plugin module_plugin(std::string name, std::vector<ModuleCommand> commands) {
  Plugin plugin;
  plugin.name = std::move(name);
  plugin.handle = [commands = std::move(commands)](Invocation& call, std::string_view command) {
    auto it = std::ranges::find(commands, command, &ModuleCommand::name);
    if (it == commands.end()) return false;
    answer(call, command, it->run);
    return true;
  };
  return plugin;
}

Plugin module_plugin(std::string name, CoreModules& modules) {
  std::vector<CommandSpec> rows;
  for (const CommandSpec& row : command_table()) {
    if (row.module == name && row.run) rows.push_back(row);
  }
  Plugin plugin;
  plugin.name = std::move(name);
  plugin.handle = [rows = std::move(rows), &modules](Invocation& call, std::string_view command) {
    auto it = std::ranges::find(rows, command, &CommandSpec::command);
    if (it == rows.end()) return false;
    answer(call, command,
           [&](Invocation& c, const CallArgs& args) { return it->run(modules, c, args); });
    return true;
  };
  return plugin;
}

Expected<Window> target_window(const Invocation& call, const CallArgs& args,
                               const ModuleServices& services) {
  auto label = args.optional_string("label");
  if (!label) return label.error();
  if (!label.value()) {
    if (!call.window.exists()) return Error{"window not found"};
    return call.window;
  }
  auto window = services.window(*label.value());
  if (!window) return Error{"window not found"};
  return *window;
}

}  // namespace shell
