#pragma once
// Every plug-in command that the shell knows, the core modules' and its own plug-ins': the access
// rules are resolved from these rows and each core module is made from its own.

#include <span>

#include "shell/command_row.h"

namespace shell {

class CoreModules;
using CommandSpec = CommandRow<CoreModules>;

std::span<const CommandSpec> command_table();

}  // namespace shell
