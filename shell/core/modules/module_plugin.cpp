/*
 * Copies the rows of one module that can run out of the shared command table into a plug-in whose
 * handler answers from that copy, and works out which window a call acts on.
 */
#include "module_plugin.h"

#include <vector>

#include "command_table.h"
#include "shell/module_services.h"

namespace shell {

Plugin module_plugin(std::string name, CoreModules& modules) {
  std::vector<CommandSpec> rows;
  for (const CommandSpec& row : command_table()) {
    if (row.module == name && row.run) rows.push_back(row);
  }
  Plugin plugin;
  plugin.name = std::move(name);
  // The handler owns its rows but only refers to `modules`, which must outlive the plug-in.
  plugin.handle = [rows = std::move(rows), &modules](Invocation& call, std::string_view command) {
    return answer_from(std::span<const CommandSpec>(rows), modules, call, command);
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
