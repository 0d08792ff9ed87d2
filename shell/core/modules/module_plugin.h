#pragma once
// A core module as a plug-in: a table of commands, each answering its call with a value or an
// error text. Commands the table lacks are not the module's, and the router says so.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "call_args.h"
#include "shell/expected.h"
#include "shell/module_services.h"
#include "shell/plugin.h"

namespace shell {

struct ModuleCommand {
  std::string_view name;
  std::function<Expected<Json>(Invocation& call, const CallArgs& args)> run;
};

Plugin module_plugin(std::string name, std::vector<ModuleCommand> commands);

class CoreModules;
// The module of the command table's rows named `name`, answering through `modules`.
Plugin module_plugin(std::string name, CoreModules& modules);

// The window a call acts on: the one its optional `label` names, else the caller's.
Expected<Window> target_window(const Invocation& call, const CallArgs& args,
                               const ModuleServices& services);

}  // namespace shell
