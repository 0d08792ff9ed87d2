#include "navigation_policy.h"

#include <gtk/gtk.h>

#include <cstring>

#include "policy_dispatch.h"

namespace shell::gtk {

namespace {

bool kept_at_top(const NavigationSink& sink, const char* uri) {
  return sink(NavigationRequest{NavigationKind::script, NavigationFrame::top, uri ? uri : "",
                                false}) == NavigationVerdict::stay;
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  const auto& sink = *static_cast<const NavigationSink*>(data);
  if (!sink || (event != WEBKIT_LOAD_STARTED && event != WEBKIT_LOAD_REDIRECTED)) return;
  // The view's URI is the provisional one here: the load has not replaced the page yet.
  if (!kept_at_top(sink, webkit_web_view_get_uri(view))) webkit_web_view_stop_loading(view);
}

gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, const char* failing_uri, GError*,
                        gpointer data) {
  const auto& sink = *static_cast<const NavigationSink*>(data);
  // TRUE: handled, so WebKit puts no error page where the window's page is.
  return sink && !kept_at_top(sink, failing_uri);
}

}  // namespace

NavigationRequest navigation_request(WebKitNavigationAction* action, bool new_window) {
  NavigationRequest request;
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  request.target = uri ? uri : "";
  request.user_gesture = webkit_navigation_action_is_user_gesture(action);
  const char* target_name = webkit_navigation_action_get_frame_name(action);
  request.frame = target_name && std::strcmp(target_name, "_top") == 0 ? NavigationFrame::top
                                                                       : NavigationFrame::frame;

  const WebKitNavigationType type = webkit_navigation_action_get_navigation_type(action);
  const bool clicked = type == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED;
  if (new_window) {
    const bool from_page = clicked || type == WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED;
    request.kind = from_page ? NavigationKind::blank_target : NavigationKind::window_open;
  } else if (clicked && !webkit_navigation_action_is_redirect(action)) {
    // A redirect of a click is the server's doing (a sign-in inside the frame, say), not the
    // user's: it takes its course as any script navigation.
    const bool new_tab = webkit_navigation_action_get_mouse_button(action) == 2 ||
                         (webkit_navigation_action_get_modifiers(action) & GDK_CONTROL_MASK);
    request.kind = new_tab ? NavigationKind::link_new_tab : NavigationKind::link;
  } else {
    request.kind = NavigationKind::script;
  }
  return request;
}

std::vector<SignalConnection> guard_navigations(WebKitWebView* view, const NavigationSink& sink) {
  auto* data = const_cast<NavigationSink*>(&sink);
  std::vector<SignalConnection> connections;
  connections.push_back(dispatch_policy(view, sink, ViewRole::window));
  connections.push_back(connect(view, "load-changed", on_load_changed, data));
  connections.push_back(connect(view, "load-failed", on_load_failed, data));
  return connections;
}

}  // namespace shell::gtk
