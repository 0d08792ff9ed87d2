/*
 * Keeps one flat list of listeners, in the order they registered, and answers from it who hears an
 * emit. Ids rise from 1 and are not reused, so an old id cannot remove a newer listener.
 */
#include "event_hub.h"

#include <algorithm>

namespace shell {

std::uint64_t EventHub::listen(std::string window, std::string event,
                               std::optional<std::string> target, std::int64_t handler) {
  const std::uint64_t id = next_id_++;
  listeners_.push_back({id, std::move(window), std::move(event), std::move(target), handler});
  return id;
}

void EventHub::unlisten(std::string_view window, std::string_view event, std::uint64_t id) {
  // Id, event and window must all match; otherwise nothing is removed and no error is raised.
  std::erase_if(listeners_, [&](const EventListener& l) {
    return l.id == id && l.event == event && l.window == window;
  });
}

std::vector<EventListener> EventHub::audience(std::string_view event,
                                              const std::optional<std::string>& target) const {
  std::vector<EventListener> out;
  for (const EventListener& l : listeners_) {
    if (l.event != event) continue;
    // For target "main", a listener in "main" naming "other" is skipped, while one in "settings"
    // naming "main" hears.
    const bool hears = !target || (l.target ? *l.target == *target : l.window == *target);
    if (hears) out.push_back(l);
  }
  return out;
}

void EventHub::forget_window(std::string_view window) {
  // Listeners in other windows that target this label stay.
  std::erase_if(listeners_, [window](const EventListener& l) { return l.window == window; });
}

bool valid_event_name(std::string_view name) {
  if (name.empty() || name.size() > 256) return false;
  return std::ranges::all_of(name, [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '/' || c == ':' || c == '_';
  });
}

}  // namespace shell
