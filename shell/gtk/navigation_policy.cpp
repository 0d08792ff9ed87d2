/*
 * Puts a web view's navigations before the core's sink and carries out its refusals of main-frame
 * loads. A WebKit action is flattened into a NavigationRequest, while the load handlers ask the
 * sink about the address a load is heading for. A refused load is stopped, which makes WebKit
 * raise the failure signal, and there the same question decides that no error page appears. The
 * load handlers also clear the PageGuard's mark of a native load.
 */
#include "navigation_policy.h"

#include <gtk/gtk.h>

#include <cstring>
#include <memory>

#include "policy_dispatch.h"

namespace shell::gtk {

namespace {

// Holds references, so the sink and the PageGuard must both outlive the handlers connected with
// them.
struct Guard {
  const NavigationSink& sink;
  PageGuard& page;
};

// The sink must hold a function, as calling an empty one throws; both callers test it first. A
// null address is put to it as an empty string.
bool kept_at_top(const NavigationSink& sink, const char* uri) {
  return sink(NavigationRequest{NavigationKind::script, NavigationFrame::top, uri ? uri : "",
                                false}) == NavigationVerdict::stay;
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  auto& guard = *static_cast<Guard*>(data);
  const auto& sink = guard.sink;
  // Comes before the sink test, so that the mark is cleared with an empty sink too.
  if (event == WEBKIT_LOAD_COMMITTED) guard.page.native_load = false;
  if (!sink || (event != WEBKIT_LOAD_STARTED && event != WEBKIT_LOAD_REDIRECTED)) return;
  // The view's URI is the provisional one here: the load has not replaced the page yet.
  if (!kept_at_top(sink, webkit_web_view_get_uri(view))) webkit_web_view_stop_loading(view);
}

// With no sink, or for an address the sink would keep, the answer is FALSE and WebKit shows its
// own error page.
gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, const char* failing_uri, GError*,
                        gpointer data) {
  auto& guard = *static_cast<Guard*>(data);
  guard.page.native_load = false;
  const auto& sink = guard.sink;
  // TRUE: handled, so WebKit puts no error page where the window's page is.
  return sink && !kept_at_top(sink, failing_uri);
}

// Each handler owns its copy of the guard, freed when it is disconnected.
SignalConnection connect_guard(WebKitWebView* view, const char* signal, GCallback callback,
                               Guard guard) {
  auto owned = std::make_unique<Guard>(guard);
  const gulong id = g_signal_connect_data(
      view, signal, callback, owned.release(),
      [](gpointer data, GClosure*) { std::unique_ptr<Guard>(static_cast<Guard*>(data)); },
      GConnectFlags(0));
  return SignalConnection(view, id);
}

}  // namespace

// A request that is not HTTP has no headers, and headers may lack the field; both give an empty
// string.
std::string referrer_of(WebKitURIRequest* request) {
  SoupMessageHeaders* headers = webkit_uri_request_get_http_headers(request);
  const char* referrer = headers ? soup_message_headers_get_one(headers, "Referer") : nullptr;
  return referrer ? referrer : "";
}

NavigationRequest navigation_request(WebKitNavigationAction* action, bool new_window) {
  NavigationRequest request;
  WebKitURIRequest* asked = webkit_navigation_action_get_request(action);
  const char* uri = webkit_uri_request_get_uri(asked);
  request.target = uri ? uri : "";
  request.referrer = referrer_of(asked);
  request.user_gesture = webkit_navigation_action_is_user_gesture(action);
  const char* target_name = webkit_navigation_action_get_frame_name(action);
  // Only an exact "_top" counts as the top: no name, or "_blank", gives `frame`.
  request.frame = target_name && std::strcmp(target_name, "_top") == 0 ? NavigationFrame::top
                                                                       : NavigationFrame::frame;

  const WebKitNavigationType type = webkit_navigation_action_get_navigation_type(action);
  const bool clicked = type == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED;
  // New windows are settled first, redirected or not: a link or a form gives blank_target, and
  // anything else, such as a script's window.open, gives window_open.
  if (new_window) {
    const bool from_page = clicked || type == WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED;
    request.kind = from_page ? NavigationKind::blank_target : NavigationKind::window_open;
  } else if (clicked && !webkit_navigation_action_is_redirect(action)) {
    // A redirect of a click is the server's doing (a sign-in inside the frame, say), not the
    // user's: it takes its course as any script navigation.
    const bool new_tab = webkit_navigation_action_get_mouse_button(action) == 2 ||
                         (webkit_navigation_action_get_modifiers(action) & GDK_CONTROL_MASK);
    // Button 2 is the middle one: a middle click, or a left click with Control held, gives
    // link_new_tab, and a plain left click gives link.
    request.kind = new_tab ? NavigationKind::link_new_tab : NavigationKind::link;
  } else {
    request.kind = NavigationKind::script;
  }
  return request;
}

std::vector<SignalConnection> guard_navigations(WebKitWebView* view, const NavigationSink& sink,
                                                PageGuard& page) {
  std::vector<SignalConnection> connections;
  connections.push_back(dispatch_policy(view, sink, ViewRole::window, &page));
  connections.push_back(
      connect_guard(view, "load-changed", G_CALLBACK(on_load_changed), Guard{sink, page}));
  connections.push_back(
      connect_guard(view, "load-failed", G_CALLBACK(on_load_failed), Guard{sink, page}));
  return connections;
}

}  // namespace shell::gtk
