// The window module: what a page may ask about its window, another window or the monitors, in
// physical pixels, and the few operations that the access rules grant one by one.

#include <algorithm>
#include <functional>

#include "gtk_modules.h"
#include "modules/module_plugin.h"
#include "native_window.h"
#include "screen_geometry.h"

namespace shell::gtk {

namespace {

// What a query reads off the native window.
struct Target {
  // These are plain pointers, good only while the NativeWindow they came from is held; query()
  // holds it until the read has returned.
  GtkWindow* window;
  GtkWidget* view;
  GdkSurface* surface;  // none before the window is realised
  // Physical pixels for each logical one; the queries multiply GTK's sizes by it.
  int scale;
};

Target target_of(NativeWindow& native) {
  GtkWindow* window = native.gtk_window();
  return {window, GTK_WIDGET(native.web_view()), gtk_native_get_surface(GTK_NATIVE(window)),
          gtk_widget_get_scale_factor(GTK_WIDGET(window))};
}

// Without a toplevel surface no flag is set, so a window that is not yet realised counts as not
// minimised.
GdkToplevelState toplevel_state(const Target& t) {
  return t.surface && GDK_IS_TOPLEVEL(t.surface) ? gdk_toplevel_get_state(GDK_TOPLEVEL(t.surface))
                                                 : GdkToplevelState(0);
}

Json point(int x, int y) {
  return {{"x", x}, {"y", y}};
}
Json size(int width, int height) {
  return {{"width", width}, {"height", height}};
}

// Where the view's top-left corner is inside the surface, in physical pixels: client-side
// decorations put a shadow and a title bar around it.
ScreenPoint view_offset(const Target& t) {
  double sx = 0, sy = 0;
  // This gives the window widget's place in the surface, and compute_point the view's place in
  // that widget. The sum is scaled before it is cut to whole pixels: 14 of shadow and 37 of title
  // bar at scale 2 give (14 + 37) * 2 = 102.
  gtk_native_get_surface_transform(GTK_NATIVE(t.window), &sx, &sy);
  graphene_point_t at = GRAPHENE_POINT_INIT(0, 0);
  graphene_point_t out = at;
  // If GTK cannot relate the two, the view is taken to start at the window widget's corner.
  if (!gtk_widget_compute_point(t.view, GTK_WIDGET(t.window), &at, &out)) out = at;
  return {static_cast<int>((sx + out.x) * t.scale), static_cast<int>((sy + out.y) * t.scale)};
}

// Either sign is enough: the setting, or a theme name with a dark ending, such as "Adwaita-dark".
// Without any GTK settings the answer is light.
bool prefers_dark() {
  GtkSettings* settings = gtk_settings_get_default();
  if (!settings) return false;
  gboolean dark = FALSE;
  char* theme = nullptr;
  g_object_get(settings, "gtk-application-prefer-dark-theme", &dark, "gtk-theme-name", &theme,
               nullptr);
  // g_object_get hands out a copy of the name, which is freed here at the end. `name` only points
  // into it, so the two must live equally long. A null name is replaced because a string_view
  // cannot be made from one.
  GCharPtr owned(theme);
  const std::string_view name = theme ? theme : "";
  return dark || name.ends_with("-dark") || name.ends_with(":dark");
}

using Query = std::function<Json(const Target&)>;

// A command that reads one window, the caller's or the one `label` names.
ModuleCommand query(std::string_view name, ModuleServices& services, Query read) {
  // The handle is resolved anew on each call. It can outlast the window it stands for, so a handle
  // with no GTK window behind it is answered with an error and `read` is not run.
  return {name, [&services, read](Invocation& call, const CallArgs& args) -> Expected<Json> {
            auto window = target_window(call, args, services);
            if (!window) return window.error();
            auto native = native_of(window.value());
            if (!native) return Error{"window not found"};
            return read(target_of(*native));
          }};
}

// A command that acts on a window through the operations every backend has.
ModuleCommand operation(std::string_view name, ModuleServices& services,
                        WindowOp (Window::*op)() const) {
  return {name, [&services, op](Invocation& call, const CallArgs& args) -> Expected<Json> {
            auto window = target_window(call, args, services);
            if (!window) return window.error();
            // `op` is a pointer to a member, such as &Window::minimize. Only window_gone becomes
            // an error; with another result the page gets null.
            if ((window.value().*op)() == WindowOp::window_gone) return Error{"window not found"};
            return Json(nullptr);
          }};
}

}  // namespace

Plugin window_module(ModuleServices& services) {
  // Looked up on each call, so no display pointer is kept in the commands.
  const auto display = [] { return gdk_display_get_default(); };
  std::vector<ModuleCommand> commands = {
      {"get_all_windows",
       [&services](Invocation&, const CallArgs&) -> Expected<Json> {
         Json labels = Json::array();
         for (const Window& window : services.windows()) labels.push_back(window.label());
         return labels;
       }},
      query("scale_factor", services, [](const Target& t) { return Json(t.scale); }),
      query("inner_position", services,
            [](const Target& t) {
              const auto origin = surface_origin(t.surface);
              // Without an origin the answer is (0, 0) and the view's offset is not added, in line
              // with the rule that every position is the origin where the display has none.
              if (!origin) return point(0, 0);
              const ScreenPoint offset = view_offset(t);
              // With the surface at (100, 50) and the view at (28, 102) inside it, the answer is
              // (128, 152).
              return point(origin->x + offset.x, origin->y + offset.y);
            }),
      query("outer_position", services,
            [](const Target& t) {
              const auto origin = surface_origin(t.surface);
              if (!origin) return point(0, 0);
              const FrameExtents frame = frame_extents(t.surface);
              // The window manager's frame lies outside the surface, so its corner is further up
              // and to the left: a surface at (100, 80) with a frame of 4 on the left and 30 on
              // top gives (96, 50).
              return point(origin->x - frame.left, origin->y - frame.top);
            }),
      query("inner_size", services,
            [](const Target& t) {
              // The view's size, not the window's, so a title bar and shadow drawn by GTK are not
              // counted.
              return size(gtk_widget_get_width(t.view) * t.scale,
                          gtk_widget_get_height(t.view) * t.scale);
            }),
      query("outer_size", services,
            [](const Target& t) {
              if (!t.surface) return size(0, 0);
              const FrameExtents frame = frame_extents(t.surface);
              // The surface is measured in logical units and has to be scaled; the frame is in
              // physical pixels already and is added as it is. A surface 800 wide at scale 2, with
              // 4 on either side, gives 1608.
              return size(gdk_surface_get_width(t.surface) * t.scale + frame.left + frame.right,
                          gdk_surface_get_height(t.surface) * t.scale + frame.top + frame.bottom);
            }),
      query("is_fullscreen", services,
            [](const Target& t) { return Json(bool(gtk_window_is_fullscreen(t.window))); }),
      query("is_minimized", services,
            [](const Target& t) {
              // GtkWindow has getters for fullscreen and maximised but none for minimised, so this
              // is read from the surface's state.
              return Json((toplevel_state(t) & GDK_TOPLEVEL_STATE_MINIMIZED) != 0);
            }),
      query("is_maximized", services,
            [](const Target& t) { return Json(bool(gtk_window_is_maximized(t.window))); }),
      query("is_focused", services,
            [](const Target& t) { return Json(bool(gtk_window_is_active(t.window))); }),
      query("is_decorated", services,
            [](const Target& t) { return Json(bool(gtk_window_get_decorated(t.window))); }),
      query("is_resizable", services,
            [](const Target& t) { return Json(bool(gtk_window_get_resizable(t.window))); }),
      // GTK maximises whatever it may resize, and every window may be minimised by the user.
      query("is_maximizable", services,
            [](const Target& t) { return Json(bool(gtk_window_get_resizable(t.window))); }),
      query("is_minimizable", services, [](const Target&) { return Json(true); }),
      query("is_closable", services,
            [](const Target& t) { return Json(bool(gtk_window_get_deletable(t.window))); }),
      query(
          "is_visible", services,
          [](const Target& t) { return Json(bool(gtk_widget_get_visible(GTK_WIDGET(t.window)))); }),
      query("is_enabled", services,
            [](const Target& t) {
              return Json(bool(gtk_widget_get_sensitive(GTK_WIDGET(t.window))));
            }),
      // Stacking is the window manager's in GTK 4: a window cannot ask to stay on top.
      query("is_always_on_top", services, [](const Target&) { return Json(false); }),
      query("title", services,
            [](const Target& t) {
              // GTK returns null for a window that was given no title; the page gets an empty
              // string then.
              const char* title = gtk_window_get_title(t.window);
              return Json(title ? title : "");
            }),
      query("theme", services,
            [](const Target&) { return Json(prefers_dark() ? "dark" : "light"); }),
      query("current_monitor", services,
            [](const Target& t) {
              // A window with no surface yet is on no monitor, and the page gets null, as it does
              // when GTK finds none for the surface.
              GdkMonitor* monitor = t.surface ? gdk_display_get_monitor_at_surface(
                                                    gdk_surface_get_display(t.surface), t.surface)
                                              : nullptr;
              return monitor ? monitor_json(monitor) : Json(nullptr);
            }),
      query("primary_monitor", services,
            [display](const Target&) {
              GdkMonitor* monitor = primary_monitor(display());
              return monitor ? monitor_json(monitor) : Json(nullptr);
            }),
      {"monitor_from_point",
       [display](Invocation&, const CallArgs& args) -> Expected<Json> {
         auto x = args.number("x");
         if (!x) return x.error();
         auto y = args.number("y");
         if (!y) return y.error();
         // Beyond any screen's size a point is on no monitor; clamping keeps the cast defined.
         const auto clamp = [](double v) { return static_cast<int>(std::clamp(v, -1e9, 1e9)); };
         // Both limits of the clamp fit a 32-bit int. The cast cuts towards zero, so 10.9 becomes
         // 10.
         GdkMonitor* monitor = monitor_at(display(), {clamp(x.value()), clamp(y.value())});
         return monitor ? monitor_json(monitor) : Json(nullptr);
       }},
      {"available_monitors",
       [display](Invocation&, const CallArgs&) -> Expected<Json> {
         return all_monitors(display());
       }},
      {"cursor_position",
       [display](Invocation&, const CallArgs&) -> Expected<Json> {
         const ScreenPoint at = pointer_position(display());
         return point(at.x, at.y);
       }},
      query("internal_toggle_maximize", services,
            [](const Target& t) {
              // Restoring comes first and does not ask whether the window is resizable, so one
              // that is already maximised can go back. One that is neither maximised nor resizable
              // is left as it is, and the call still answers null.
              if (gtk_window_is_maximized(t.window)) {
                gtk_window_unmaximize(t.window);
              } else if (gtk_window_get_resizable(t.window)) {
                gtk_window_maximize(t.window);
              }
              return Json(nullptr);
            }),
      operation("close", services, &Window::request_close),
      operation("minimize", services, &Window::minimize),
      operation("start_dragging", services, &Window::start_drag),
  };
  // The commands hold `services` by reference, so it must outlive the plugin made from them.
  return module_plugin("window", std::move(commands));
}

}  // namespace shell::gtk
