/*
 * Turns libwayland's debug lines into messages and replays them into a model of the client's
 * windows. Parsing yields one message per protocol line, and the session takes them one by one in
 * log order, since a request counts only once the objects it names have been seen created.
 * Toplevels are kept in a list that only grows, and a map from live ids to list positions leads
 * each later request to its window.
 */
#include "wayland_log.h"

#include <algorithm>
#include <charconv>
#include <regex>
#include <sstream>
#include <string_view>

namespace quillmoor::test {

namespace {

// libwayland's format: "[seconds.millis] " then "discarded " and " -> " for requests, then
// "interface@id.message(arguments)".
const std::regex& line_pattern() {
  // The second group, the arrow, tells a request from an event; the third to sixth are the
  // interface, id, message name and arguments.
  static const std::regex pattern(
      R"(^\[ *[0-9]+\.[0-9]+\] (discarded )?( -> )?([A-Za-z0-9_]+)@([0-9]+)\.([A-Za-z0-9_]+)\((.*)\)$)");
  return pattern;
}

// The arguments, split at the commas outside strings, strings without their quotes.
std::vector<std::string> split_args(const std::string& text) {
  std::vector<std::string> args;
  if (text.empty()) return args;
  std::string current;
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') {
      quoted = !quoted;
      continue;
    }
    if (c == ',' && !quoted) {
      args.push_back(current);
      current.clear();
      if (i + 1 < text.size() && text[i + 1] == ' ') ++i;
      continue;
    }
    current += c;
  }
  args.push_back(current);
  return args;
}

// The id of an object argument ("xdg_surface@7", "new id xdg_surface@7"); 0 for nil.
template <typename T>
T number(std::string_view text) {
  // Stays zero when the text does not start with a number; reading stops at the first character
  // that is not part of one.
  T value{};
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

unsigned object_id(const std::string& arg) {
  const auto at = arg.rfind('@');
  return at == std::string::npos ? 0 : number<unsigned>(std::string_view(arg).substr(at + 1));
}

}  // namespace

std::optional<WaylandMessage> parse_wayland_line(const std::string& line) {
  // A cheap test that spares ordinary output the regular expression.
  if (line.empty() || line[0] != '[') return std::nullopt;
  std::smatch match;
  if (!std::regex_match(line, match, line_pattern())) return std::nullopt;
  WaylandMessage message;
  message.sent = match[2].matched;
  message.interface = match[3];
  message.id = number<unsigned>(match[4].str());
  message.name = match[5];
  message.args = split_args(match[6]);
  return message;
}

// Every kept line ends in a newline, also a last one that had none.
std::string without_wayland_lines(const std::string& text) {
  std::istringstream in(text);
  std::string out;
  for (std::string line; std::getline(in, line);) {
    if (!parse_wayland_line(line)) out += line + "\n";
  }
  return out;
}

WaylandToplevel* WaylandSession::live_toplevel(unsigned id) {
  auto found = live_.find(id);
  return found == live_.end() ? nullptr : &toplevels_[found->second];
}

// Looks through the live toplevels only, so a destroyed one is not found by its old surface.
WaylandToplevel* WaylandSession::toplevel_of_surface(unsigned surface) {
  for (const auto& [id, index] : live_) {
    if (toplevels_[index].surface == surface) return &toplevels_[index];
  }
  return nullptr;
}

// The pointer is into the list, which may move when a later message adds a toplevel, so look the
// window up again after feeding more.
const WaylandToplevel* WaylandSession::toplevel_titled(const std::string& title) const {
  for (const auto& toplevel : toplevels_) {
    if (!toplevel.destroyed && toplevel.title == title) return &toplevel;
  }
  return nullptr;
}

bool WaylandSession::offers(const std::string& interface) const {
  return std::find(globals_.begin(), globals_.end(), interface) != globals_.end();
}

void WaylandSession::feed(const WaylandMessage& m) {
  ++messages_;
  const auto& a = m.args;
  if (!m.sent) {
    if (m.interface == "wl_registry" && m.name == "global" && a.size() >= 2) {
      // The arguments are the global's numeric name, its interface and its version.
      globals_.push_back(a[1]);
    }
    return;
  }
  if (m.interface == "xdg_wm_base" && m.name == "get_xdg_surface" && a.size() >= 2) {
    // Remembered because get_toplevel names only the xdg_surface, while commits and activations
    // name the wl_surface.
    xdg_surfaces_[object_id(a[0])] = object_id(a[1]);
  } else if (m.interface == "xdg_surface") {
    auto surface = xdg_surfaces_.find(m.id);
    if (surface == xdg_surfaces_.end()) return;
    if (m.name == "get_toplevel" && !a.empty()) {
      WaylandToplevel toplevel;
      toplevel.id = object_id(a[0]);
      toplevel.surface = surface->second;
      toplevels_.push_back(toplevel);
      // A position, not a pointer, because the list moves as it grows. An id the client uses again
      // after a destroy then leads to the new toplevel.
      live_[toplevel.id] = toplevels_.size() - 1;
      return;
    }
    WaylandToplevel* toplevel = toplevel_of_surface(surface->second);
    if (!toplevel) return;
    if (m.name == "ack_configure") toplevel->configured = true;
    if (m.name == "set_window_geometry" && a.size() == 4) {
      // The arguments are x, y, width and height; only the size is kept.
      toplevel->geometry = WaylandSize{number<int>(a[2]), number<int>(a[3])};
    }
  } else if (m.interface == "xdg_toplevel") {
    WaylandToplevel* toplevel = live_toplevel(m.id);
    if (!toplevel) return;
    if (m.name == "set_title" && !a.empty()) toplevel->title = a[0];
    if (m.name == "set_app_id" && !a.empty()) toplevel->app_id = a[0];
    if (m.name == "set_min_size" && a.size() == 2) {
      toplevel->min_size = WaylandSize{number<int>(a[0]), number<int>(a[1])};
    }
    if (m.name == "set_max_size" && a.size() == 2) {
      toplevel->max_size = WaylandSize{number<int>(a[0]), number<int>(a[1])};
    }
    if (m.name == "set_minimized") ++toplevel->minimize_requests;
    if (m.name == "move") ++toplevel->move_requests;
    if (m.name == "set_parent" && !a.empty()) {
      // The parent is stored by position, which still holds after the parent is destroyed. Nil
      // reads as id 0, which is not among the live ids, and so gives nothing.
      auto parent = live_.find(object_id(a[0]));
      toplevel->parents.push_back(parent == live_.end() ? std::nullopt
                                                        : std::optional(parent->second));
    }
    if (m.name == "destroy") {
      // The entry stays in the list with its record; erasing it would shift the positions held in
      // the live map and in other windows' parents.
      toplevel->destroyed = true;
      toplevel->mapped = false;
      live_.erase(m.id);
    }
  } else if (m.interface == "wl_surface") {
    // An attach takes effect at the commit, so it is only noted here; a nil buffer is noted as
    // false and unmaps the window then.
    if (m.name == "attach" && !a.empty()) pending_buffer_[m.id] = object_id(a[0]) != 0;
    if (m.name == "commit") {
      WaylandToplevel* toplevel = toplevel_of_surface(m.id);
      auto buffer = pending_buffer_.find(m.id);
      if (toplevel && toplevel->configured && buffer != pending_buffer_.end()) {
        toplevel->mapped = buffer->second;
        // Used up by this commit, so a later commit without an attach leaves the mapped state as
        // it is.
        pending_buffer_.erase(buffer);
      }
    }
  } else if (m.interface == "xdg_activation_v1") {
    if (m.name == "get_activation_token") ++token_requests_;
    if (m.name == "activate" && a.size() == 2) {
      // The token comes first and the surface second; a surface with no live toplevel is passed
      // over.
      if (WaylandToplevel* toplevel = toplevel_of_surface(object_id(a[1]))) {
        toplevel->activation_tokens.push_back(a[0]);
      }
    }
  }
}

}  // namespace quillmoor::test
