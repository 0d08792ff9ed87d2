#pragma once
// The zoom levels a window steps through, as factors of the page's own size, and what a zoom key
// does to a window's level and the remembered one.

#include <optional>

namespace shell {

inline constexpr double kZoomDefault = 1.0;
inline constexpr double kZoomMin = 0.3;
inline constexpr double kZoomMax = 3.0;

// The next level up or down from `level`; the end levels stay where they are. A level between
// two steps (one stored by an older build, say) moves to the nearer step in that direction.
double zoom_in(double level);
double zoom_out(double level);

// A stored level made usable: inside [kZoomMin, kZoomMax], the default for nonsense.
double clamp_zoom(double level);

// Ctrl+Plus, Ctrl+Minus, Ctrl+0; Ctrl with the wheel up or down.
enum class ZoomKey { in, out, reset };

// The level a window's page starts at: the remembered one (usable), or the default. Nothing for
// a window whose settings leave zoom off: its page keeps its own size, whatever was remembered.
std::optional<double> starting_zoom(bool zoom_hotkeys, std::optional<double> remembered);

struct ZoomChange {
  double level = kZoomDefault;
  bool save = false;  // the remembered level changes with it
};

ZoomChange zoom_change(ZoomKey key, double current, std::optional<double> remembered);

// The key a Ctrl-wheel step stands for; nothing without Ctrl or without a vertical step.
std::optional<ZoomKey> wheel_zoom(bool control, double dy);

}  // namespace shell
