// The app module: what the application is, and its pages' application-event listeners.

#include <filesystem>
#include <system_error>

#include "core_modules.h"
#include "module_plugin.h"

#ifndef SHELL_VERSION
#error "SHELL_VERSION is set by the build from the shell project's version"
#endif

namespace shell {

namespace {

std::string running_executable() {
  std::error_code error;
  auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : path.string();
}

constexpr std::int64_t kMaxHandler = (std::int64_t{1} << 53) - 1;  // a page's safe integer

}  // namespace

std::string bundle_type(std::string_view executable) {
  return executable.starts_with("/usr/") ? "deb" : "unpackaged";
}

Plugin CoreModules::app_module() {
  const Identity& identity = services_.context.identity;
  const auto listener_args =
      [](const CallArgs& args) -> Expected<std::pair<std::string, std::int64_t>> {
    auto event = args.string("event");
    if (!event) return event.error();
    if (!valid_event_name(event.value())) return args.invalid("event", "not an event name");
    auto handler = args.integer("handler", 0, kMaxHandler);
    if (!handler) return handler.error();
    return std::pair{std::move(event).value(), handler.value()};
  };
  return module_plugin(
      "app",
      {
          {"version",
           [&identity](Invocation&, const CallArgs&) -> Expected<Json> {
             return Json(identity.version);
           }},
          {"name",
           [&identity](Invocation&, const CallArgs&) -> Expected<Json> {
             return Json(identity.product_name);
           }},
          {"identifier",
           [&identity](Invocation&, const CallArgs&) -> Expected<Json> {
             return Json(identity.identifier);
           }},
          {"bundle_type",
           [](Invocation&, const CallArgs&) -> Expected<Json> {
             return Json(bundle_type(running_executable()));
           }},
          {"shell_version",
           [](Invocation&, const CallArgs&) -> Expected<Json> { return Json(SHELL_VERSION); }},
          {"register_listener",
           [this, listener_args](Invocation& call, const CallArgs& args) -> Expected<Json> {
             auto listener = listener_args(args);
             if (!listener) return listener.error();
             if (!call.window.exists()) return Error{"window not found"};
             auto& [event, handler] = listener.value();
             app_listeners_.push_back({call.window.label(), std::move(event), handler});
             return Json(nullptr);
           }},
          {"remove_listener",
           [this, listener_args](Invocation& call, const CallArgs& args) -> Expected<Json> {
             auto listener = listener_args(args);
             if (!listener) return listener.error();
             const auto& [event, handler] = listener.value();
             const std::string window = call.window.label();
             std::erase_if(app_listeners_, [&](const AppListener& l) {
               return l.window == window && l.event == event && l.handler == handler;
             });
             return Json(nullptr);
           }},
      });
}

}  // namespace shell
