#pragma once
// A plug-in: a named module of commands that pages reach as "plugin:<name>|<command>".

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/invocation.h"

namespace shell {

class Application;

struct Plugin {
  std::string name;                       // commands reach it as "plugin:<name>|<command>"
  std::vector<std::string> page_scripts;  // installed after the page API, in order
  std::function<bool(Invocation&, std::string_view command)> handle;
  // Called once the configured windows exist, before the setup step.
  std::function<void(Application&)> on_ready;
};

}  // namespace shell
