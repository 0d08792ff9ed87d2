#include "router.h"

#include <algorithm>

#include "shell/command_row.h"

namespace shell {

void Router::dispatch(Invocation call) const {
  if (parse_plugin_key(call.name)) {
    dispatch_plugin_call(std::move(call));
    return;
  }
  // The application's own commands are outside the rules: it declares none for them.
  if (handler_ && handler_(call)) {
    // A handler that took the call but dropped it unanswered is caught by the Reply itself.
    return;
  }
  if (!call.reply.answered()) call.reply.reject(command_not_found(call.name));
}

void Router::dispatch_plugin_call(Invocation call) const {
  // Each of our windows holds one web view, under the window's label.
  const std::string label = call.window.label();
  const CallingPage page{label, label, call.origin == "local", call.page_url};
  if (!rules_.allows(call.name, page)) {
    call.reply.reject(command_not_allowed(call.name));
    return;
  }
  // Copies: the handler may move the call's name away.
  const CommandKey key = *parse_plugin_key(call.name);
  const std::string module(key.module);
  const std::string command(key.command);
  auto plugin = std::ranges::find_if(plugins_, [&](const Plugin& p) { return p.name == module; });
  if (plugin != plugins_.end() && plugin->handle) {
    call.scope = &rules_.scope(module);
    if (plugin->handle(call, command)) return;
  }
  if (!call.reply.answered()) call.reply.reject(command_not_found(call.name));
}

}  // namespace shell
