#pragma once
// Every setting a window can be created with. Absent options (std::nullopt) leave the
// platform's own behaviour in place.

#include <cstdint>
#include <optional>
#include <string>

namespace shell {

struct Rgba {
  std::uint8_t red = 0, green = 0, blue = 0, alpha = 0xFF;
};

struct LogicalPoint {
  double x = 0, y = 0;
};

// A band along the window's top edge, `height` high, from `left` pixels after the left edge to
// `right` pixels before the right one, that drags the window (see shell/rules/drag_strip.h).
struct DragStrip {
  double left = 0, right = 0, height = 0;
};

enum class TitleBarStyle { visible, transparent, overlay };
enum class Theme { light, dark };
enum class BackgroundThrottling { disabled, suspend, throttle };
enum class ScrollBarStyle { platform_default, fluent_overlay };

struct WindowSettings {
  std::string label;
  bool create_at_start = true;
  std::string content_url;  // an app path on the local origin, or an absolute URL
  std::string title;

  double width = 800, height = 600;
  std::optional<double> min_width, min_height, max_width, max_height;
  std::optional<double> x, y;
  bool center = false;
  std::optional<bool> prevent_overflow;

  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  bool decorations = true;
  TitleBarStyle title_bar_style = TitleBarStyle::visible;
  bool hidden_title = false;
  std::optional<LogicalPoint> traffic_light_position;
  bool transparent = false;
  bool shadow = true;
  std::optional<Rgba> background_color;
  std::optional<std::string> window_effects;
  std::optional<Theme> theme;

  bool visible = true;
  bool focused = true;
  bool focusable = true;
  bool maximized = false;
  bool fullscreen = false;
  bool always_on_top = false;
  bool always_on_bottom = false;
  bool visible_on_all_workspaces = false;
  bool content_protected = false;
  bool skip_taskbar = false;
  bool accept_first_mouse = false;
  std::optional<std::string> tabbing_identifier;
  std::optional<std::string> parent;
  std::optional<std::string> window_class_name;

  std::optional<std::string> user_agent;
  std::optional<bool> devtools;
  bool zoom_hotkeys = false;
  bool drag_drop = true;
  std::optional<DragStrip> drag_strip;
  bool private_browsing = false;
  std::optional<std::string> data_directory;
  std::optional<std::string> data_store_identifier;
  std::optional<std::string> proxy_url;
  std::optional<std::string> additional_browser_args;
  bool browser_extensions = false;
  bool secure_scheme_local_origin = false;
  bool scripting_disabled = false;
  bool link_previews = true;
  bool input_accessory_view_disabled = false;
  std::optional<BackgroundThrottling> background_throttling;
  ScrollBarStyle scroll_bar_style = ScrollBarStyle::platform_default;
};

}  // namespace shell
