// The event module: pages listen to events by name and emit them to every window or to one.

#include "command_table.h"
#include "core_modules.h"

namespace shell {

namespace {

// 2^53 - 1, or 9007199254740991: the largest integer up to which a JavaScript number keeps every
// whole number distinct. Handlers and ids are read within it.
constexpr std::int64_t kMaxSafeInteger = (std::int64_t{1} << 53) - 1;

// Shared by the four commands, so a name that cannot be listened to cannot be emitted either.
Expected<std::string> event_name(const CallArgs& args) {
  auto event = args.string("event");
  if (!event) return event.error();
  if (!valid_event_name(event.value())) {
    return args.invalid("event", "use letters, digits, `-`, `/`, `:` and `_`");
  }
  return event;
}

// When `find` gives nothing, the event still goes out, carrying JSON null.
Json payload_of(const CallArgs& args) {
  const Json* payload = args.find("payload");
  return payload ? *payload : Json(nullptr);
}

}  // namespace

std::span<const CommandSpec> CoreModules::event_commands() {
  constexpr std::string_view kEvent = "core:event:default";
  // The rows are static because the returned span only points at them. The handlers capture
  // nothing and get the module as `self` on each call.
  static const CommandSpec rows[] = {
      {"event",
       "listen",
       {kEvent},
       "{event: string, target?: string, handler: number}",
       "number",
       [](CoreModules& self, Invocation& call, const CallArgs& args) -> Expected<Json> {
         auto event = event_name(args);
         if (!event) return event.error();
         auto target = args.optional_string("target");
         if (!target) return target.error();
         auto handler = args.integer("handler", 0, kMaxSafeInteger);
         if (!handler) return handler.error();
         // Checked before registering, so that no listener is recorded for a window that is
         // already gone.
         if (!call.window.exists()) return Error{"window not found"};
         const std::string window = call.window.label();
         // Must be worked out before `target` is moved into `listen`. A listener in "main" with no
         // target, or with target "main", counts as its own; one in "main" that targets "settings"
         // does not, and gets no kept state.
         const bool own = !target.value() || *target.value() == window;
         const auto id =
             self.events_.listen(window, event.value(), std::move(target).value(), handler.value());
         // The page registered its callback before it asked: a kept state reaches it.
         for (const Kept& kept : self.kept_) {
           if (own && kept.window == window && kept.event == event.value()) {
             // Goes to this new listener alone; an emit would repeat the state to listeners that
             // were there before.
             self.deliver({id, window, event.value(), std::nullopt, handler.value()}, kept.payload);
           }
         }
         return Json(id);
       }},
      {"event",
       "unlisten",
       {kEvent},
       "{event: string, id: number}",
       "null",
       [](CoreModules& self, Invocation& call, const CallArgs& args) -> Expected<Json> {
         auto event = event_name(args);
         if (!event) return event.error();
         auto id = args.integer("id", 0, kMaxSafeInteger);
         if (!id) return id.error();
         // The caller's own label is passed, so the id of another window's listener matches
         // nothing. The page gets null whether or not a listener was removed.
         self.events_.unlisten(call.window.label(), event.value(),
                               static_cast<std::uint64_t>(id.value()));
         return Json(nullptr);
       }},
      {"event",
       "emit",
       {kEvent},
       "{event: string, payload?: any}",
       "null",
       [](CoreModules& self, Invocation&, const CallArgs& args) -> Expected<Json> {
         auto event = event_name(args);
         if (!event) return event.error();
         // No target means that every listener of the event hears it, whichever window it is in
         // and whatever target it named.
         self.emit(event.value(), payload_of(args), std::nullopt);
         return Json(nullptr);
       }},
      {"event",
       "emit_to",
       {kEvent},
       "{target: string, event: string, payload?: any}",
       "null",
       [](CoreModules& self, Invocation&, const CallArgs& args) -> Expected<Json> {
         auto target = args.string("target");
         if (!target) return target.error();
         auto event = event_name(args);
         if (!event) return event.error();
         self.emit(event.value(), payload_of(args), target.value());
         return Json(nullptr);
       }},
  };
  return rows;
}

}  // namespace shell
