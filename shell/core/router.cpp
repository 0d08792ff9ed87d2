#include "router.h"

namespace shell {

namespace {
constexpr std::string_view kPluginPrefix = "plugin:";
}

void Router::dispatch(Invocation call) const {
  if (call.name.starts_with(kPluginPrefix)) {
    // No access rules are granted yet, so every plug-in command is refused.
    call.reply.reject(command_not_allowed(call.name));
    return;
  }
  if (handler_ && handler_(call)) {
    // A handler that took the call but dropped it unanswered is caught by the Reply itself.
    return;
  }
  if (!call.reply.answered()) call.reply.reject(command_not_found(call.name));
}

}  // namespace shell
