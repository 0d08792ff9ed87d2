#pragma once
// Who listens to which event, and who hears an emitted one. A listener belongs to the window whose
// page registered it and goes with that window's document.
//
// An event emitted to all reaches every listener of it. An event emitted to a target (a window's
// label) reaches the listeners in that window that named no other target, and the listeners in
// any window that named that target.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

struct EventListener {
  std::uint64_t id = 0;  // unique in the run; what the page unlistens with
  std::string window;    // the listening window's label
  std::string event;
  std::optional<std::string> target;
  std::int64_t handler = 0;  // the page's own number for its callback
};

class EventHub {
 public:
  std::uint64_t listen(std::string window, std::string event, std::optional<std::string> target,
                       std::int64_t handler);
  // Only the window that registered a listener removes it.
  void unlisten(std::string_view window, std::string_view event, std::uint64_t id);
  std::vector<EventListener> audience(std::string_view event,
                                      const std::optional<std::string>& target) const;
  // The window's document was replaced, or the window closed.
  void forget_window(std::string_view window);
  std::size_t size() const { return listeners_.size(); }

 private:
  std::vector<EventListener> listeners_;
  std::uint64_t next_id_ = 1;
};

// Event names are plain words: letters, digits and "-", "/", ":", "_".
bool valid_event_name(std::string_view name);

}  // namespace shell
