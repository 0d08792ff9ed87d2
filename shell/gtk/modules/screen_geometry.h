#pragma once
// Where things are on the screen, in physical pixels. GTK 4 has no positions of its own: on X11
// they come from the X server, elsewhere every position is the origin.

#include <gtk/gtk.h>

#include <optional>

#include <nlohmann/json.hpp>

namespace shell::gtk {

struct ScreenPoint {
  int x = 0, y = 0;
};

struct FrameExtents {
  int left = 0, right = 0, top = 0, bottom = 0;
};

// The top-left corner of the surface on the screen; nothing where the display has no positions.
std::optional<ScreenPoint> surface_origin(GdkSurface* surface);
// What the window manager's frame adds around the surface.
FrameExtents frame_extents(GdkSurface* surface);
ScreenPoint pointer_position(GdkDisplay* display);

// {name, size, position, scaleFactor, workArea}, sizes and positions in physical pixels.
nlohmann::json monitor_json(GdkMonitor* monitor);
GdkMonitor* primary_monitor(GdkDisplay* display);  // none when the display has no monitor
GdkMonitor* monitor_at(GdkDisplay* display, ScreenPoint point);
nlohmann::json all_monitors(GdkDisplay* display);

}  // namespace shell::gtk
