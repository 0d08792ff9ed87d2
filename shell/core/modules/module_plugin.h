#pragma once
// A core module as a plug-in: its rows of the command table, each answering its call with a value
// or an error text. Commands the rows lack are not the module's, and the router says so.

#include <string>

#include "shell/call_args.h"
#include "shell/expected.h"
#include "shell/module_services.h"
#include "shell/plugin.h"

namespace shell {

class CoreModules;
// The module of the command table's rows named `name`, answering through `modules`.
Plugin module_plugin(std::string name, CoreModules& modules);

// The window a call acts on: the one its optional `label` names, else the caller's.
Expected<Window> target_window(const Invocation& call, const CallArgs& args,
                               const ModuleServices& services);

}  // namespace shell
