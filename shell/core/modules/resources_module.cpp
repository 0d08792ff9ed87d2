// The resources module: a page releases a native resource it holds.

#include "command_table.h"
#include "core_modules.h"

namespace shell {

std::span<const CommandSpec> CoreModules::resources_commands() {
  static const CommandSpec rows[] = {
      {"resources",
       "close",
       {"core:resources:default"},
       "{rid: number}",
       "null",
       [](CoreModules& self, Invocation& call, const CallArgs& args) -> Expected<Json> {
         auto rid = args.rid();
         if (!rid) return rid.error();
         // The caller's label must match the owner, so another window's rid fails just like one
         // already closed. Closing drops the table's pointer only; the resource lives on while
         // something else shares it.
         if (!self.resources_.close(call.window.label(), rid.value())) {
           return Error{std::string(kResourceNotFound)};
         }
         return Json(nullptr);
       }},
  };
  return rows;
}

}  // namespace shell
