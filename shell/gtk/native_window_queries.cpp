// What a GTK window reports of itself, and the plain operations the window module asks of
// it.

#include "image_pixels.h"
#include "native_window.h"
#include "screen_geometry.h"

namespace shell::gtk {

namespace {

// Either sign is enough: the application's preference flag or a theme name with a dark ending.
// With the flag unset, "Adwaita-dark" still gives true and "Adwaita" false. Without a default
// display there are no settings, which counts as light.
bool prefers_dark() {
  GtkSettings* settings = gtk_settings_get_default();
  if (!settings) return false;
  gboolean dark = FALSE;
  char* theme = nullptr;
  g_object_get(settings, "gtk-application-prefer-dark-theme", &dark, "gtk-theme-name", &theme,
               nullptr);
  // g_object_get hands over a copy of the name to be freed. `name` only views it, so the owner
  // must stay in scope until the return.
  GCharPtr owned(theme);
  const std::string_view name = theme ? theme : "";
  return dark || name.ends_with("-dark") || name.ends_with(":dark");
}

// Where `widget`'s top-left corner is inside `window`, in the window's logical pixels.
graphene_point_t corner_in(GtkWidget* widget, GtkWidget* window) {
  graphene_point_t at = GRAPHENE_POINT_INIT(0, 0);
  graphene_point_t out = at;
  // The call fails when the two widgets have no common ancestor; the answer is then (0, 0).
  if (!gtk_widget_compute_point(widget, window, &at, &out)) out = at;
  return out;
}

}  // namespace

WindowState NativeWindow::state_impl() const {
  GtkWindow* w = window_.get();
  GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(w));
  // GtkWindow has no getter for being minimized, so the surface is asked. An unrealised window has
  // none and reads as state 0, not minimized.
  const GdkToplevelState toplevel = surface && GDK_IS_TOPLEVEL(surface)
                                        ? gdk_toplevel_get_state(GDK_TOPLEVEL(surface))
                                        : GdkToplevelState(0);
  const char* title = gtk_window_get_title(w);
  WindowState state;
  state.title = title ? title : "";
  state.visible = gtk_widget_get_visible(GTK_WIDGET(w));
  state.on_screen = gtk_widget_get_mapped(GTK_WIDGET(w));
  state.enabled = gtk_widget_get_sensitive(GTK_WIDGET(w));
  state.focused = gtk_window_is_active(w);
  // in_front sees only the fields filled in so far, so those it judges by must be set above this
  // line. Without a recorded loss of focus, inactive_for keeps its default.
  if (!in_front(state) && focus_lost_at_) {
    // Microseconds become whole milliseconds: focus lost at 4,000,000 and a reading of 6,500,400
    // give 2500.
    state.inactive_for =
        std::chrono::milliseconds((g_get_monotonic_time() - *focus_lost_at_) / 1000);
  }
  state.fullscreen = gtk_window_is_fullscreen(w);
  state.maximized = gtk_window_is_maximized(w);
  state.minimized = (toplevel & GDK_TOPLEVEL_STATE_MINIMIZED) != 0;
  state.decorated = gtk_window_get_decorated(w);
  state.resizable = gtk_window_get_resizable(w);
  state.maximizable = maximizable_;
  state.closable = gtk_window_get_deletable(w);
  state.dark_theme = prefers_dark();
  return state;
}

// GTK measures in logical pixels, and the scale factor turns them into device pixels: at scale 2 a
// view of 800 by 600 reports 1600 by 1200. Before the window is realised, the outer size and both
// screen positions keep their defaults.
WindowGeometry NativeWindow::geometry_impl() const {
  GtkWindow* w = window_.get();
  GtkWidget* view = GTK_WIDGET(view_->web_view());
  GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(w));  // none before it is realised
  WindowGeometry g;
  g.scale = gtk_widget_get_scale_factor(GTK_WIDGET(w));
  const graphene_point_t corner = corner_in(view, GTK_WIDGET(w));
  const int view_scale = gtk_widget_get_scale_factor(view);
  g.position_in_window = {static_cast<int>(corner.x * view_scale),
                          static_cast<int>(corner.y * view_scale)};
  g.inner_size = {gtk_widget_get_width(view) * g.scale, gtk_widget_get_height(view) * g.scale};
  if (!surface) return g;
  // The extents are added unscaled, as device pixels: a surface 1000 wide at scale 2 with 4 on
  // either side gives 2008.
  const FrameExtents frame = frame_extents(surface);
  g.outer_size = {gdk_surface_get_width(surface) * g.scale + frame.left + frame.right,
                  gdk_surface_get_height(surface) * g.scale + frame.top + frame.bottom};
  if (const auto origin = surface_origin(surface)) {
    // Client-side decorations put a shadow and a title bar between the surface and the view.
    double sx = 0, sy = 0;
    gtk_native_get_surface_transform(GTK_NATIVE(w), &sx, &sy);
    // Offsets are summed in logical pixels, then scaled: origin x 100, transform 20, corner 5 and
    // scale 2 give 100 + 50 = 150.
    g.inner_position = {origin->x + static_cast<int>((sx + corner.x) * g.scale),
                        origin->y + static_cast<int>((sy + corner.y) * g.scale)};
    g.outer_position = {origin->x - frame.left, origin->y - frame.top};
  }
  return g;
}

ScreenFacts NativeWindow::screen_impl() const {
  return screen_facts(gtk_widget_get_display(GTK_WIDGET(window_.get())),
                      gtk_native_get_surface(GTK_NATIVE(window_.get())));
}

// A request the desktop may turn down; state_impl reports the change only once it has taken
// effect.
void NativeWindow::maximize_impl() {
  gtk_window_maximize(window_.get());
}

void NativeWindow::unmaximize_impl() {
  gtk_window_unmaximize(window_.get());
}

Expected<Pixmap> NativeWindow::decode_image_impl(const Bytes& encoded) const {
  return gtk::decode_image(encoded);
}

Expected<Pixmap> NativeWindow::read_image_impl(const std::string& path) const {
  return gtk::read_image(path);
}

}  // namespace shell::gtk
