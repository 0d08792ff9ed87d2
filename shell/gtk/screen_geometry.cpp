/*
 * Answers questions about positions from the X server where GDK runs on X11, and gives empty or
 * zero values for them elsewhere. surface_origin() and frame_extents() each query a single
 * surface; screen_facts() combines the pointer with one Monitor for each GDK monitor. GDK
 * describes monitors in application pixels, so those rectangles are multiplied by the monitor's
 * scale, while Xlib's numbers are device pixels already and pass through unchanged.
 */
#include "screen_geometry.h"

#ifdef GDK_WINDOWING_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/x11/gdkx.h>
#endif

#include "gobject_ref.h"

namespace shell::gtk {

namespace {

// At scale 2, a 1280x720 rectangle at 1920,0 becomes 2560x1440 at 3840,0.
ScreenRect scaled(const GdkRectangle& r, int scale) {
  return {{r.x * scale, r.y * scale}, {r.width * scale, r.height * scale}};
}

}  // namespace

std::optional<ScreenPoint> surface_origin(GdkSurface* surface) {
#ifdef GDK_WINDOWING_X11
  if (surface && GDK_IS_X11_SURFACE(surface)) {
    Display* display = gdk_x11_display_get_xdisplay(gdk_surface_get_display(surface));
    ::Window child = 0;
    int x = 0, y = 0;
    XTranslateCoordinates(display, gdk_x11_surface_get_xid(surface), DefaultRootWindow(display), 0,
                          0, &x, &y, &child);
    return ScreenPoint{x, y};
  }
#else
  (void)surface;
#endif
  return std::nullopt;
}

FrameExtents frame_extents(GdkSurface* surface) {
#ifdef GDK_WINDOWING_X11
  if (surface && GDK_IS_X11_SURFACE(surface)) {
    Display* display = gdk_x11_display_get_xdisplay(gdk_surface_get_display(surface));
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // True looks the atom up without creating it: None means no client has named the property yet,
    // so no window can have it.
    const Atom extents = XInternAtom(display, "_NET_FRAME_EXTENTS", True);
    FrameExtents out;
    if (extents != None &&
        XGetWindowProperty(display, gdk_x11_surface_get_xid(surface), extents, 0, 4, False,
                           XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
        data && format == 32 && count == 4) {
      // Xlib delivers format 32 items as longs, which are 64 bits wide on 64-bit Linux, so they
      // cannot be read as an int array. The property's order is left, right, top, bottom, as in
      // FrameExtents.
      const auto* values = reinterpret_cast<const long*>(data);
      out = {static_cast<int>(values[0]), static_cast<int>(values[1]), static_cast<int>(values[2]),
             static_cast<int>(values[3])};
    }
    // Xlib can return a buffer even when the format or count is not the expected one, so it is
    // freed outside the check.
    if (data) XFree(data);
    return out;
  }
#else
  (void)surface;
#endif
  return {};
}

namespace {

ScreenPoint pointer_position(GdkDisplay* display) {
#ifdef GDK_WINDOWING_X11
  if (display && GDK_IS_X11_DISPLAY(display)) {
    Display* x = gdk_x11_display_get_xdisplay(display);
    ::Window root = 0, child = 0;
    int root_x = 0, root_y = 0, win_x = 0, win_y = 0;
    unsigned int mask = 0;
    // This fails when the pointer is on another X screen; the origin is returned then.
    if (XQueryPointer(x, DefaultRootWindow(x), &root, &child, &root_x, &root_y, &win_x, &win_y,
                      &mask)) {
      return {root_x, root_y};
    }
  }
#else
  (void)display;
#endif
  return {};
}

Monitor monitor_of(GdkMonitor* monitor) {
  GdkRectangle geometry{};
  gdk_monitor_get_geometry(monitor, &geometry);
  // Where X11 gives no work area, the whole monitor counts as usable.
  GdkRectangle work_area = geometry;
#ifdef GDK_WINDOWING_X11
  if (GDK_IS_X11_MONITOR(monitor)) gdk_x11_monitor_get_workarea(monitor, &work_area);
#endif
  const int scale = gdk_monitor_get_scale_factor(monitor);
  const char* name = gdk_monitor_get_connector(monitor);
  if (!name) name = gdk_monitor_get_model(monitor);
  Monitor out;
  if (name) out.name = name;
  out.area = scaled(geometry, scale);
  out.work_area = scaled(work_area, scale);
  out.scale = scale;
  return out;
}

}  // namespace

ScreenFacts screen_facts(GdkDisplay* display, GdkSurface* surface) {
  ScreenFacts out;
  if (!display) return out;
  out.pointer = pointer_position(display);
  GdkMonitor* primary = nullptr;
#ifdef GDK_WINDOWING_X11
  if (GDK_IS_X11_DISPLAY(display)) primary = gdk_x11_display_get_primary_monitor(display);
#endif
  GdkMonitor* current = surface ? gdk_display_get_monitor_at_surface(display, surface) : nullptr;
  GListModel* monitors = gdk_display_get_monitors(display);
  for (guint i = 0; i < g_list_model_get_n_items(monitors); ++i) {
    auto monitor = Ref<GdkMonitor>::adopt(GDK_MONITOR(g_list_model_get_item(monitors, i)));
    // The size before the push is the index this monitor is about to get.
    if (monitor.get() == primary) out.primary = out.monitors.size();
    if (monitor.get() == current) out.current = out.monitors.size();
    out.monitors.push_back(monitor_of(monitor.get()));
  }
  return out;
}

}  // namespace shell::gtk
