// The app module: what the application is, and its pages' application-event listeners.

#include "command_table.h"
#include "core_modules.h"

#ifndef SHELL_VERSION
#error "SHELL_VERSION is set by the build from the shell project's version"
#endif

namespace shell {

namespace {

// That is 9007199254740991; above it a JavaScript number cannot hold each integer exactly, and a
// handler could turn into a different one on its way.
constexpr std::int64_t kMaxHandler = (std::int64_t{1} << 53) - 1;  // a page's safe integer

// Reads the arguments of both listener commands, so that registering and removing accept the same
// events and handlers. The first bad argument ends the call with its error.
Expected<std::pair<std::string, std::int64_t>> listener_args(const CallArgs& args) {
  auto event = args.string("event");
  if (!event) return event.error();
  if (!valid_event_name(event.value())) return args.invalid("event", "not an event name");
  auto handler = args.integer("handler", 0, kMaxHandler);
  if (!handler) return handler.error();
  return std::pair{std::move(event).value(), handler.value()};
}

}  // namespace

// Each row holds the module, the command, the permissions that grant it, the shapes of its
// arguments and result, and its handler. The handlers capture nothing and get their CoreModules as
// a parameter, so one table serves any instance.
std::span<const CommandSpec> CoreModules::app_commands() {
  constexpr std::string_view kApp = "core:app:default";
  static const CommandSpec rows[] = {
      {"app",
       "version",
       {kApp},
       "{}",
       "string",
       [](CoreModules& self, Invocation&, const CallArgs&) -> Expected<Json> {
         return Json(self.services_.context.identity.version);
       }},
      {"app",
       "name",
       {kApp},
       "{}",
       "string",
       [](CoreModules& self, Invocation&, const CallArgs&) -> Expected<Json> {
         return Json(self.services_.context.identity.product_name);
       }},
      {"app",
       "identifier",
       {kApp},
       "{}",
       "string",
       [](CoreModules& self, Invocation&, const CallArgs&) -> Expected<Json> {
         return Json(self.services_.context.identity.identifier);
       }},
      {"app",
       "bundle_type",
       {kApp},
       "{}",
       "string",
       [](CoreModules& self, Invocation&, const CallArgs&) -> Expected<Json> {
         return Json(self.services_.platform.bundle_type());
       }},
      {"app",
       "shell_version",
       {kApp},
       "{}",
       "string",
       [](CoreModules&, Invocation&, const CallArgs&) -> Expected<Json> {
         // Fixed when the shell is built, unlike `version` above, which is the application's own
         // and comes from its context.
         return Json(SHELL_VERSION);
       }},
      // Whether the desktop starts the program at login, and turning it on or off: the
      // second is granted on its own, as a page that may read it need not change it.
      {"app",
       "start_at_login",
       {kApp},
       "{}",
       "boolean",
       [](CoreModules& self, Invocation&, const CallArgs&) -> Expected<Json> {
         // Asked of the desktop on each call and not cached here, so a change made outside the
         // program can show up.
         return Json(self.desktop_.starts_at_login());
       }},
      {"app",
       "set_start_at_login",
       {"core:app:allow-set-start-at-login"},
       "{enabled: boolean}",
       "null",
       [](CoreModules& self, Invocation&, const CallArgs& args) -> Expected<Json> {
         auto enabled = args.boolean("enabled");
         if (!enabled) return enabled.error();
         // A refusal by the desktop goes back to the page as the command's error; null means that
         // the change was accepted.
         auto done = self.desktop_.set_start_at_login(enabled.value());
         if (!done) return done.error();
         return Json(nullptr);
       }},
      {"app",
       "register_listener",
       {kApp},
       "{event: string, handler: number}",
       "null",
       [](CoreModules& self, Invocation& call, const CallArgs& args) -> Expected<Json> {
         auto listener = listener_args(args);
         if (!listener) return listener.error();
         // window_closed() clears a label's listeners when the window goes, so an entry added
         // after that would linger in the list.
         if (!call.window.exists()) return Error{"window not found"};
         auto& [event, handler] = listener.value();
         // Nothing looks for duplicates: registering the same event and handler twice adds two
         // entries, and a single removal takes out both.
         self.app_listeners_.push_back({call.window.label(), std::move(event), handler});
         return Json(nullptr);
       }},
      {"app",
       "remove_listener",
       {kApp},
       "{event: string, handler: number}",
       "null",
       [](CoreModules& self, Invocation& call, const CallArgs& args) -> Expected<Json> {
         auto listener = listener_args(args);
         if (!listener) return listener.error();
         const auto& [event, handler] = listener.value();
         const std::string window = call.window.label();
         // The caller's label is part of the match, so another window's listener with the same
         // event and handler number stays. Finding nothing to remove is not an error, and the page
         // gets null either way.
         std::erase_if(self.app_listeners_, [&](const AppListener& l) {
           return l.window == window && l.event == event && l.handler == handler;
         });
         return Json(nullptr);
       }},
  };
  // The rows are static, so the span stays valid after the return.
  return rows;
}

}  // namespace shell
