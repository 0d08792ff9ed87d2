#pragma once
// What a Wayland client said to its compositor and heard back, read from the lines libwayland
// writes to standard error under WAYLAND_DEBUG=client. A compositor lets no one else watch its
// clients, so this record is how a test sees a window's requests.

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quillmoor::test {

struct WaylandMessage {
  bool sent = false;  // a request of the client's; otherwise an event to it
  std::string interface;
  unsigned id = 0;
  std::string name;
  std::vector<std::string> args;  // as printed: 5, "text" without quotes, xdg_toplevel@7, nil
};

// One protocol line, or nothing for any other line.
std::optional<WaylandMessage> parse_wayland_line(const std::string& line);
// `text` without its protocol lines.
std::string without_wayland_lines(const std::string& text);

struct WaylandSize {
  int width = 0, height = 0;
  bool operator==(const WaylandSize&) const = default;
};

// An xdg_toplevel the client made: what it asked for, in the order it asked.
struct WaylandToplevel {
  unsigned id = 0, surface = 0;  // its xdg_toplevel and its wl_surface
  std::string title, app_id;
  std::optional<WaylandSize> min_size, max_size;
  std::optional<WaylandSize> geometry;  // xdg_surface.set_window_geometry's size
  // Each set_parent: the index of the parent among the toplevels, or nothing for nil.
  std::vector<std::optional<std::size_t>> parents;
  int minimize_requests = 0;
  int move_requests = 0;
  std::vector<std::string> activation_tokens;  // of each xdg_activation_v1.activate for it
  bool configured = false;                     // has acknowledged a configure
  bool mapped = false;                         // has committed a buffer after that
  bool destroyed = false;
};

// The client's session, built up one message at a time.
class WaylandSession {
 public:
  void feed(const WaylandMessage& message);

  const std::vector<WaylandToplevel>& toplevels() const { return toplevels_; }
  // The first toplevel titled `title` that still exists.
  const WaylandToplevel* toplevel_titled(const std::string& title) const;
  // The interfaces the compositor offers.
  const std::vector<std::string>& globals() const { return globals_; }
  bool offers(const std::string& interface) const;
  int activation_token_requests() const { return token_requests_; }
  std::size_t messages() const { return messages_; }

 private:
  WaylandToplevel* live_toplevel(unsigned id);
  WaylandToplevel* toplevel_of_surface(unsigned surface);

  std::vector<WaylandToplevel> toplevels_;
  std::vector<std::string> globals_;
  std::map<unsigned, std::size_t> live_;       // xdg_toplevel id to its index
  std::map<unsigned, unsigned> xdg_surfaces_;  // xdg_surface id to its wl_surface
  std::map<unsigned, bool> pending_buffer_;    // wl_surface id: a buffer is attached
  int token_requests_ = 0;
  std::size_t messages_ = 0;
};

}  // namespace quillmoor::test
