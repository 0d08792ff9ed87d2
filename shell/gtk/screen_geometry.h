#pragma once
// Where things are on the screen, in physical pixels. GTK 4 has no positions of its own: on X11
// they come from the X server, elsewhere every position is the origin.

#include <gtk/gtk.h>

#include <optional>

#include "shell/seam/window_facts.h"

namespace shell::gtk {

struct FrameExtents {
  int left = 0, right = 0, top = 0, bottom = 0;
};

// The top-left corner of the surface on the screen; nothing where the display has no positions.
std::optional<ScreenPoint> surface_origin(GdkSurface* surface);
// What the window manager's frame adds around the surface.
FrameExtents frame_extents(GdkSurface* surface);

// The display's monitors, which of them is the primary one and which holds `surface` (if any),
// and the pointer.
ScreenFacts screen_facts(GdkDisplay* display, GdkSurface* surface);

}  // namespace shell::gtk
