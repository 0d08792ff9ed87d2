// The resources module: a page releases a native resource it holds.

#include "core_modules.h"
#include "module_plugin.h"

namespace shell {

Plugin CoreModules::resources_module() {
  return module_plugin("resources",
                       {
                           {"close",
                            [this](Invocation& call, const CallArgs& args) -> Expected<Json> {
                              auto rid = args.rid();
                              if (!rid) return rid.error();
                              if (!resources_.close(call.window.label(), rid.value())) {
                                return Error{std::string(kResourceNotFound)};
                              }
                              return Json(nullptr);
                            }},
                       });
}

}  // namespace shell
