#include "text_scale.h"

#ifdef GDK_WINDOWING_X11
#include <gdk/x11/gdkx.h>
#endif

#include <cmath>
#include <optional>

namespace shell::gtk {

namespace {

int xft_dpi(GtkWidget* widget) {
  int dpi = -1;
  g_object_get(gtk_widget_get_settings(widget), "gtk-xft-dpi", &dpi, nullptr);
  return dpi;
}

// WebKit (2.50) multiplies every view's zoom level by dpi / 96 itself, unbounded, and by nothing
// when the desktop sets no dpi.
double view_scale(int dpi) {
  return dpi > 0 ? dpi / (96.0 * 1024.0) : 1.0;
}

// The monitor the window is on once it has a surface; before, the one it will most likely open
// on: the primary one on X11, else the first.
GdkMonitor* monitor_of(GtkWindow* window) {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
  if (GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window))) {
    if (GdkMonitor* monitor = gdk_display_get_monitor_at_surface(display, surface)) return monitor;
  }
#ifdef GDK_WINDOWING_X11
  if (GDK_IS_X11_DISPLAY(display)) {
    if (GdkMonitor* primary = gdk_x11_display_get_primary_monitor(display)) return primary;
  }
#endif
  GListModel* monitors = gdk_display_get_monitors(display);
  if (g_list_model_get_n_items(monitors) == 0) return nullptr;
  // The display's list holds the monitor: the item's own reference can go at once.
  auto first = Ref<GdkMonitor>::adopt(GDK_MONITOR(g_list_model_get_item(monitors, 0)));
  return first.get();
}

// In logical pixels. GTK 4.8 tells a work area on X11 alone (the window manager's
// _NET_WORKAREA); elsewhere the monitor's whole area is the nearest bound there is.
std::optional<LogicalSize> work_area(GtkWindow* window) {
  GdkMonitor* monitor = monitor_of(window);
  if (!monitor) return std::nullopt;
  GdkRectangle area{};
  gdk_monitor_get_geometry(monitor, &area);
#ifdef GDK_WINDOWING_X11
  if (GDK_IS_X11_MONITOR(monitor)) gdk_x11_monitor_get_workarea(monitor, &area);
#endif
  if (area.width <= 0 || area.height <= 0) return std::nullopt;
  return LogicalSize{area.width, area.height};
}

}  // namespace

WindowScale::WindowScale(GtkWindow* window, WebKitWebView* view, LogicalSize base,
                         bool zoom_hotkeys)
    : window_(window), view_(view), base_(base), zoom_hotkeys_(zoom_hotkeys) {
  // Connected after the view's own handler, which sets its page zoom for the new scale first.
  dpi_changed_ = connect(
      gtk_widget_get_settings(GTK_WIDGET(view)), "notify::gtk-xft-dpi",
      +[](GtkSettings*, GParamSpec*, gpointer self) { static_cast<WindowScale*>(self)->apply(); },
      this);
  // Its monitor is known once it has a surface, before it is shown.
  realized_ = connect(
      window_, "realize",
      +[](GtkWidget*, gpointer self) { static_cast<WindowScale*>(self)->apply(); }, this);
  apply();
}

void WindowScale::apply() {
  const int dpi = xft_dpi(GTK_WIDGET(view_));
  const WindowScaleVerdict verdict =
      decide_window_scale({dpi, base_, work_area(window_), view_scale(dpi), zoom_hotkeys_});
  gtk_window_set_default_size(window_, verdict.window.width, verdict.window.height);
  // A window the user cannot resize is fixed at the scaled size: its settings' minimum and maximum
  // are its size at scale 1, and give way. GTK sizes such a window by its content's request.
  if (!gtk_window_get_resizable(window_)) {
    gtk_widget_set_size_request(GTK_WIDGET(view_), verdict.window.width, verdict.window.height);
  }
  if (verdict.view_level) webkit_web_view_set_zoom_level(view_, *verdict.view_level);
}

TextScale::TextScale(WebKitWebView* view, bool zoom_hotkeys)
    : view_(view), zoom_hotkeys_(zoom_hotkeys) {
  // Connected after the view's own handler, which sets its page zoom for the new scale first.
  dpi_changed_ = connect(
      gtk_widget_get_settings(GTK_WIDGET(view)), "notify::gtk-xft-dpi",
      +[](GtkSettings*, GParamSpec*, gpointer self) { static_cast<TextScale*>(self)->apply(); },
      this);
  apply();
}

void TextScale::apply() {
  const TextScaleVerdict verdict = decide_text_scale({xft_dpi(GTK_WIDGET(view_)), zoom_hotkeys_});
  if (!verdict.text_only) return;
  // WebKit has no setter for its page zoom alone: it folds the desktop's scale into it, and
  // turning zoom-text-only on moves the page factor to the text and leaves the page at 1 (off
  // first, so that it moves even when on already). The text then gets the desktop's factor.
  WebKitSettings* settings = webkit_web_view_get_settings(view_);
  webkit_settings_set_zoom_text_only(settings, FALSE);
  webkit_settings_set_zoom_text_only(settings, TRUE);
  webkit_web_view_set_zoom_level(view_, verdict.text_zoom);
}

double page_zoom(WebKitWebView* view) {
  if (webkit_settings_get_zoom_text_only(webkit_web_view_get_settings(view))) return 1.0;
  const double zoom = webkit_web_view_get_zoom_level(view) * view_scale(xft_dpi(GTK_WIDGET(view)));
  return std::isfinite(zoom) && zoom > 0 ? zoom : 1.0;
}

Ref<WebKitSettings> text_zoom_settings(WebKitWebView* view) {
  GObject* from = G_OBJECT(webkit_web_view_get_settings(view));
  auto copy = Ref<WebKitSettings>::adopt(webkit_settings_new());
  guint count = 0;
  Owned<GParamSpec*, g_free> specs(
      g_object_class_list_properties(G_OBJECT_GET_CLASS(from), &count));
  for (guint i = 0; i < count; ++i) {
    GParamSpec* spec = specs.get()[i];
    const auto rw = static_cast<GParamFlags>(G_PARAM_READABLE | G_PARAM_WRITABLE);
    if ((spec->flags & rw) != rw || (spec->flags & G_PARAM_CONSTRUCT_ONLY)) continue;
    GValue value = G_VALUE_INIT;
    g_value_init(&value, spec->value_type);
    g_object_get_property(from, spec->name, &value);
    g_object_set_property(G_OBJECT(copy.get()), spec->name, &value);
    g_value_unset(&value);
  }
  return copy;
}

}  // namespace shell::gtk
