#pragma once
// Where a page call goes: "plugin:" names through the access rules to their plug-in, any other
// name to the application's command handler. Every call is answered exactly once.

#include <vector>

#include "shell/access.h"
#include "shell/app.h"
#include "shell/invocation.h"

namespace shell {

class Router {
 public:
  Router(CommandHandler handler, std::vector<Plugin> plugins, AccessRules rules = {})
      : handler_(std::move(handler)), plugins_(std::move(plugins)), rules_(std::move(rules)) {}

  void dispatch(Invocation call) const;
  const std::vector<Plugin>& plugins() const { return plugins_; }
  const AccessRules& rules() const { return rules_; }

 private:
  void dispatch_plugin_call(Invocation call) const;

  CommandHandler handler_;
  std::vector<Plugin> plugins_;
  AccessRules rules_;
};

}  // namespace shell
