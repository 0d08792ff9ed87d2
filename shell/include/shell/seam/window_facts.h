#pragma once
// What a backend reports of one window and of the screen it is on, as plain values. Sizes and
// positions are in physical pixels; where the window system tells no positions (Wayland), every
// position is the origin.

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace shell {

struct ScreenPoint {
  int x = 0, y = 0;
  bool operator==(const ScreenPoint&) const = default;
};

struct ScreenSize {
  int width = 0, height = 0;
  bool operator==(const ScreenSize&) const = default;
};

struct ScreenRect {
  ScreenPoint position;
  ScreenSize size;
  bool contains(ScreenPoint p) const {
    return p.x >= position.x && p.x < position.x + size.width && p.y >= position.y &&
           p.y < position.y + size.height;
  }
  bool operator==(const ScreenRect&) const = default;
};

struct WindowState {
  std::string title;
  bool visible = false;  // asked to be shown (not hidden)
  // Mapped: the window system shows it, though perhaps minimised or behind others.
  bool on_screen = false;
  bool enabled = true;
  bool focused = false;  // it has the keyboard focus
  // How long ago it lost the focus, while it is shown without it; nothing if it never had it.
  std::optional<std::chrono::milliseconds> inactive_for = std::nullopt;
  bool fullscreen = false;
  bool maximized = false;
  bool minimized = false;
  bool decorated = true;
  bool resizable = true;
  bool maximizable = true;  // as the window's settings said
  bool closable = true;
  bool dark_theme = false;  // the desktop prefers dark colours
};

// On the screen and not minimised: what the user can see of it, perhaps behind others.
inline bool in_sight(const WindowState& state) {
  return state.on_screen && !state.minimized;
}
// Shown, and the window that has the keyboard focus.
inline bool in_front(const WindowState& state) {
  return state.visible && state.on_screen && state.focused;
}

struct WindowGeometry {
  int scale = 1;                   // physical pixels per CSS pixel of the page
  ScreenPoint inner_position;      // the web view's top-left corner on the screen
  ScreenPoint outer_position;      // the frame's, with what the window manager draws around it
  ScreenSize inner_size;           // the web view
  ScreenSize outer_size;           // the window with its frame
  ScreenPoint position_in_window;  // the web view's top-left corner inside the window
};

struct Monitor {
  std::optional<std::string> name;  // the connector, else the model; none when neither is known
  ScreenRect area;
  ScreenRect work_area;  // without panels and docks, where the window system tells it
  int scale = 1;
  bool operator==(const Monitor&) const = default;
};

struct ScreenFacts {
  std::vector<Monitor> monitors;
  std::optional<std::size_t> primary;  // an index into monitors
  std::optional<std::size_t> current;  // the monitor that holds the window
  ScreenPoint pointer;
};

}  // namespace shell
