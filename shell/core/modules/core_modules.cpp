/*
 * Builds the core plug-ins on one shared state and carries events from native code to the pages.
 * emit() asks the event hub who listens and deliver() runs a script in each listener's window,
 * while emit_kept() also stores the payload. Replacing a document or closing a window clears what
 * was registered for it.
 */
#include "core_modules.h"

#include "module_plugin.h"
#include "page_call.h"

namespace shell {

CoreModules::CoreModules(const Context& context, Platform& platform,
                         std::function<std::vector<Window>()> windows, Desktop& desktop)
    : services_{context, platform, resources_, std::move(windows)},
      callbacks_name_("__shell_events_" + random_key(platform)),
      desktop_(desktop) {}

std::vector<Plugin> CoreModules::plugins() {
  std::vector<Plugin> out;
  for (const char* name :
       {"app", "event", "path", "resources", "menu", "tray", "window", "webview", "image"}) {
    out.push_back(module_plugin(name, *this));
  }
  return out;
}

void CoreModules::emit(std::string_view event, const Json& payload,
                       const std::optional<std::string>& target) {
  for (const EventListener& listener : events_.audience(event, target)) deliver(listener, payload);
}

void CoreModules::deliver(const EventListener& listener, const Json& payload) {
  // ASCII-only JSON is a valid script literal, and replacing broken UTF-8 keeps a payload that
  // native code built carelessly from throwing here.
  const auto literal = [](const Json& value) {
    return value.dump(-1, ' ', true, Json::error_handler_t::replace);
  };
  auto window = services_.window(listener.window);
  // A listener whose window can no longer be found is passed over, without an error to the
  // emitter.
  if (!window) return;
  const Json message{{"event", listener.event}, {"id", listener.id}, {"payload", payload}};
  // In a document that has no callback function under this name, the empty function takes the call
  // instead of the script throwing.
  window->evaluate_script("(window[" + literal(callbacks_name_) + "] || (() => {}))(" +
                          std::to_string(listener.handler) + ", " + literal(message) + ");");
}

void CoreModules::emit_kept(std::string_view window, std::string_view event, const Json& payload) {
  // Only the newest payload per window and event is kept: after "loaded" and then "failed", just
  // "failed" remains.
  std::erase_if(kept_, [&](const Kept& k) { return k.window == window && k.event == event; });
  kept_.push_back({std::string(window), std::string(event), payload});
  emit(event, payload, std::string(window));
}

// The window's resources are left alone here; only window_closed() drops them.
void CoreModules::document_replaced(std::string_view window) {
  events_.forget_window(window);
  std::erase_if(kept_, [window](const Kept& k) { return k.window == window; });
  std::erase_if(app_listeners_, [window](const AppListener& l) { return l.window == window; });
}

void CoreModules::window_closed(std::string_view window) {
  document_replaced(window);
  resources_.drop_owner(window);
  // Has to come last: trays are held weakly, and those that the window's resources kept alive can
  // be gone only after drop_owner().
  refresh_trays();
}

}  // namespace shell
