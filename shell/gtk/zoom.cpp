/*
 * Drives the page zoom of one window from keys and wheel. Both end in press(), which asks the core
 * for the next level, applies it to the view and, when told to, saves it in the remembered file.
 * enable_zoom decides whether a window gets any of this and binds the keys.
 */
#include "zoom.h"

namespace shell::gtk {

WindowZoom::WindowZoom(GtkWindow* window, WebKitWebView* view, RememberedFile& file, double level)
    : view_(view),
      file_(file),
      actions_(G_ACTION_MAP(window), {{"zoom-in", [this] { press(ZoomKey::in); }},
                                      {"zoom-out", [this] { press(ZoomKey::out); }},
                                      {"zoom-reset", [this] { press(ZoomKey::reset); }}}) {
  webkit_web_view_set_zoom_level(view, level);
  // Ctrl with the wheel, taken before the page sees it, so that it zooms instead of scrolling.
  GtkEventController* wheel =
      gtk_event_controller_scroll_new(static_cast<GtkEventControllerScrollFlags>(
          GTK_EVENT_CONTROLLER_SCROLL_VERTICAL | GTK_EVENT_CONTROLLER_SCROLL_DISCRETE));
  gtk_event_controller_set_propagation_phase(wheel, GTK_PHASE_CAPTURE);
  wheel_ = connect(
      wheel, "scroll",
      +[](GtkEventControllerScroll* controller, double, double dy, gpointer self) -> gboolean {
        const auto state =
            gtk_event_controller_get_current_event_state(GTK_EVENT_CONTROLLER(controller));
        const auto key = wheel_zoom((state & GDK_CONTROL_MASK) != 0, dy);
        // FALSE lets the event travel on, so a plain scroll still reaches the page.
        if (!key) return FALSE;
        static_cast<WindowZoom*>(self)->press(*key);
        return TRUE;
      },
      this);
  // The view takes ownership of the controller, so it is not released here.
  gtk_widget_add_controller(GTK_WIDGET(view), wheel);
}

// Starts from the view's present level, not the remembered one, and passes both on, as they can
// differ when windows share the file.
void WindowZoom::press(ZoomKey key) {
  const ZoomChange change =
      zoom_change(key, webkit_web_view_get_zoom_level(view_), file_.state().zoom());
  webkit_web_view_set_zoom_level(view_, change.level);
  if (!change.save) return;
  file_.state().set_zoom(change.level);
  file_.save();
}

std::unique_ptr<WindowZoom> enable_zoom(GtkApplication* application, GtkWindow* window,
                                        WebKitWebView* view, RememberedFile& file,
                                        bool zoom_hotkeys) {
  const auto start = starting_zoom(zoom_hotkeys, file.state().zoom());
  if (!start) return nullptr;  // the keys and the wheel reach the page, the level stays its own
  auto zoom = std::make_unique<WindowZoom>(window, view, file, *start);

  // GTK reads the key list up to a null, so four slots hold three keys at most: zoom-in fills
  // three and ends with the fourth.
  struct Keys {
    const char* action;
    const char* keys[4];
  };
  static const Keys kKeys[] = {
      {"win.zoom-in", {"<Control>plus", "<Control>equal", "<Control>KP_Add", nullptr}},
      {"win.zoom-out", {"<Control>minus", "<Control>KP_Subtract", nullptr, nullptr}},
      {"win.zoom-reset", {"<Control>0", "<Control>KP_0", nullptr, nullptr}},
  };
  // Keys belong to the application, not the window; each further window just sets the same lists
  // again.
  for (const auto& k : kKeys) gtk_application_set_accels_for_action(application, k.action, k.keys);
  return zoom;
}

}  // namespace shell::gtk
