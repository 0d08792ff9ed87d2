#include "zoom.h"

#include <memory>

#include "shell/backend/zoom_steps.h"

namespace shell::gtk {

namespace {

struct Zoom {
  WebKitWebView* view;  // owned by the window, which owns this
  RememberedFile* file;

  void press(ZoomKey key) {
    const ZoomChange change =
        zoom_change(key, webkit_web_view_get_zoom_level(view), file->state().zoom());
    webkit_web_view_set_zoom_level(view, change.level);
    if (!change.save) return;
    file->state().set_zoom(change.level);
    file->save();
  }
};

void add_actions(GtkWindow* window, Zoom* zoom) {
  static const GActionEntry kActions[] = {
      {"zoom-in",
       [](GSimpleAction*, GVariant*, gpointer data) {
         static_cast<Zoom*>(data)->press(ZoomKey::in);
       },
       nullptr,
       nullptr,
       nullptr,
       {}},
      {"zoom-out",
       [](GSimpleAction*, GVariant*, gpointer data) {
         static_cast<Zoom*>(data)->press(ZoomKey::out);
       },
       nullptr,
       nullptr,
       nullptr,
       {}},
      {"zoom-reset",
       [](GSimpleAction*, GVariant*, gpointer data) {
         static_cast<Zoom*>(data)->press(ZoomKey::reset);
       },
       nullptr,
       nullptr,
       nullptr,
       {}},
  };
  g_action_map_add_action_entries(G_ACTION_MAP(window), kActions, G_N_ELEMENTS(kActions), zoom);
}

// Ctrl with the wheel, taken before the page sees it, so that it zooms instead of scrolling.
void add_wheel(WebKitWebView* view, Zoom* zoom) {
  GtkEventController* wheel =
      gtk_event_controller_scroll_new(static_cast<GtkEventControllerScrollFlags>(
          GTK_EVENT_CONTROLLER_SCROLL_VERTICAL | GTK_EVENT_CONTROLLER_SCROLL_DISCRETE));
  gtk_event_controller_set_propagation_phase(wheel, GTK_PHASE_CAPTURE);
  g_signal_connect(wheel, "scroll",
                   G_CALLBACK(+[](GtkEventControllerScroll* controller, double, double dy,
                                  gpointer data) -> gboolean {
                     const auto state = gtk_event_controller_get_current_event_state(
                         GTK_EVENT_CONTROLLER(controller));
                     const auto key = wheel_zoom((state & GDK_CONTROL_MASK) != 0, dy);
                     if (!key) return FALSE;
                     static_cast<Zoom*>(data)->press(*key);
                     return TRUE;
                   }),
                   zoom);
  gtk_widget_add_controller(GTK_WIDGET(view), wheel);
}

}  // namespace

void enable_zoom(GtkApplication* application, GtkWindow* window, WebKitWebView* view,
                 RememberedFile& file, bool zoom_hotkeys) {
  const auto start = starting_zoom(zoom_hotkeys, file.state().zoom());
  if (!start) return;  // the keys and the wheel reach the page, the level stays its own
  auto owned = std::make_unique<Zoom>(Zoom{view, &file});
  Zoom* zoom = owned.get();
  // The window holds the state, so actions and the wheel never outlive it.
  g_object_set_data_full(G_OBJECT(window), "shell-zoom", owned.release(),
                         [](gpointer data) { std::unique_ptr<Zoom>(static_cast<Zoom*>(data)); });
  webkit_web_view_set_zoom_level(view, *start);
  add_actions(window, zoom);
  add_wheel(view, zoom);

  struct Keys {
    const char* action;
    const char* keys[4];
  };
  static const Keys kKeys[] = {
      {"win.zoom-in", {"<Control>plus", "<Control>equal", "<Control>KP_Add", nullptr}},
      {"win.zoom-out", {"<Control>minus", "<Control>KP_Subtract", nullptr, nullptr}},
      {"win.zoom-reset", {"<Control>0", "<Control>KP_0", nullptr, nullptr}},
  };
  for (const auto& k : kKeys) gtk_application_set_accels_for_action(application, k.action, k.keys);
}

}  // namespace shell::gtk
