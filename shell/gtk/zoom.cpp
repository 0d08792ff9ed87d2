#include "zoom.h"

#include <memory>

#include "shell/backend/zoom_steps.h"

namespace shell::gtk {

namespace {

struct Zoom {
  WebKitWebView* view;  // owned by the window, which owns this
  RememberedFile* file;

  void set(double level) {
    level = clamp_zoom(level);
    webkit_web_view_set_zoom_level(view, level);
    if (file->state().zoom() == level) return;
    file->state().set_zoom(level);
    file->save();
  }
  double level() const { return webkit_web_view_get_zoom_level(view); }
};

void add_actions(GtkWindow* window, Zoom* zoom) {
  static const GActionEntry kActions[] = {
      {"zoom-in",
       [](GSimpleAction*, GVariant*, gpointer data) {
         auto* zoom = static_cast<Zoom*>(data);
         zoom->set(zoom_in(zoom->level()));
       },
       nullptr,
       nullptr,
       nullptr,
       {}},
      {"zoom-out",
       [](GSimpleAction*, GVariant*, gpointer data) {
         auto* zoom = static_cast<Zoom*>(data);
         zoom->set(zoom_out(zoom->level()));
       },
       nullptr,
       nullptr,
       nullptr,
       {}},
      {"zoom-reset",
       [](GSimpleAction*, GVariant*, gpointer data) {
         static_cast<Zoom*>(data)->set(kZoomDefault);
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
                     if (!(state & GDK_CONTROL_MASK) || dy == 0) return FALSE;
                     auto* zoom = static_cast<Zoom*>(data);
                     zoom->set(dy < 0 ? zoom_in(zoom->level()) : zoom_out(zoom->level()));
                     return TRUE;
                   }),
                   zoom);
  gtk_widget_add_controller(GTK_WIDGET(view), wheel);
}

}  // namespace

void enable_zoom(GtkApplication* application, GtkWindow* window, WebKitWebView* view,
                 RememberedFile& file) {
  auto owned = std::make_unique<Zoom>(Zoom{view, &file});
  Zoom* zoom = owned.get();
  // The window holds the state, so actions and the wheel never outlive it.
  g_object_set_data_full(G_OBJECT(window), "shell-zoom", owned.release(),
                         [](gpointer data) { std::unique_ptr<Zoom>(static_cast<Zoom*>(data)); });
  webkit_web_view_set_zoom_level(view, clamp_zoom(file.state().zoom().value_or(kZoomDefault)));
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
