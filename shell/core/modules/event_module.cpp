// The event module: pages listen to events by name and emit them to every window or to one.

#include "core_modules.h"
#include "module_plugin.h"

namespace shell {

namespace {

constexpr std::int64_t kMaxSafeInteger = (std::int64_t{1} << 53) - 1;

Expected<std::string> event_name(const CallArgs& args) {
  auto event = args.string("event");
  if (!event) return event.error();
  if (!valid_event_name(event.value())) {
    return args.invalid("event", "use letters, digits, `-`, `/`, `:` and `_`");
  }
  return event;
}

Json payload_of(const CallArgs& args) {
  const Json* payload = args.find("payload");
  return payload ? *payload : Json(nullptr);
}

}  // namespace

Plugin CoreModules::event_module() {
  return module_plugin(
      "event",
      {
          {"listen",
           [this](Invocation& call, const CallArgs& args) -> Expected<Json> {
             auto event = event_name(args);
             if (!event) return event.error();
             auto target = args.optional_string("target");
             if (!target) return target.error();
             auto handler = args.integer("handler", 0, kMaxSafeInteger);
             if (!handler) return handler.error();
             if (!call.window.exists()) return Error{"window not found"};
             const std::string window = call.window.label();
             const bool own = !target.value() || *target.value() == window;
             const auto id =
                 events_.listen(window, event.value(), std::move(target).value(), handler.value());
             // The page registered its callback before it asked: a kept state reaches it.
             for (const Kept& kept : kept_) {
               if (own && kept.window == window && kept.event == event.value()) {
                 deliver({id, window, event.value(), std::nullopt, handler.value()}, kept.payload);
               }
             }
             return Json(id);
           }},
          {"unlisten",
           [this](Invocation& call, const CallArgs& args) -> Expected<Json> {
             auto event = event_name(args);
             if (!event) return event.error();
             auto id = args.integer("id", 0, kMaxSafeInteger);
             if (!id) return id.error();
             events_.unlisten(call.window.label(), event.value(),
                              static_cast<std::uint64_t>(id.value()));
             return Json(nullptr);
           }},
          {"emit",
           [this](Invocation&, const CallArgs& args) -> Expected<Json> {
             auto event = event_name(args);
             if (!event) return event.error();
             emit(event.value(), payload_of(args), std::nullopt);
             return Json(nullptr);
           }},
          {"emit_to",
           [this](Invocation&, const CallArgs& args) -> Expected<Json> {
             auto target = args.string("target");
             if (!target) return target.error();
             auto event = event_name(args);
             if (!event) return event.error();
             emit(event.value(), payload_of(args), target.value());
             return Json(nullptr);
           }},
      });
}

}  // namespace shell
