#pragma once
// Where a page call goes: "plugin:" names to the plug-ins (through the access rules), any other
// name to the application's command handler. Every call is answered exactly once.

#include <vector>

#include "shell/app.h"
#include "shell/invocation.h"

namespace shell {

class Router {
 public:
  Router(CommandHandler handler, std::vector<Plugin> plugins)
      : handler_(std::move(handler)), plugins_(std::move(plugins)) {}

  void dispatch(Invocation call) const;
  const std::vector<Plugin>& plugins() const { return plugins_; }

 private:
  CommandHandler handler_;
  std::vector<Plugin> plugins_;
};

}  // namespace shell
