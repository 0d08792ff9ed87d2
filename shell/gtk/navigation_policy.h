#pragma once
// A web view's navigations, reported to the core as NavigationRequests and decided by its
// verdict: the view's `decide-policy` signal.

#include <webkit/webkit.h>

#include <functional>
#include <optional>
#include <vector>

#include "gobject_ref.h"
#include "shell/navigation.h"

namespace shell::gtk {

using NavigationSink = std::function<NavigationVerdict(const NavigationRequest&)>;

// What WebKit tells of a navigation action, as the core's request. Only the fields named here
// are read; WebKitGTK says nothing of the frame a navigation comes from or replaces but for the
// target name of a link ("_top", "_blank").
NavigationRequest navigation_request(WebKitNavigationAction* action, bool new_window);

// Handles `decide-policy` on `view` for as long as the connection lives:
// - NAVIGATION_ACTION (any frame): links and script navigations, decided by the core;
// - NEW_WINDOW_ACTION from a link or form with a new-window target: decided by the core (the
//   browser, usually); window.open() comes through the view's `create` signal instead;
// - RESPONSE for the main frame's main resource: the window's own page is decided once more by
//   where it really is (after redirects, and for navigations WebKit did not name a frame for).
// Everything else keeps WebKit's own handling (downloads, MIME types).
// And on `load-changed` (STARTED, REDIRECTED; main frame only) a load whose URI the core would
// not keep at the top is stopped before it commits, and its failure (`load-failed`) shows no
// error page in place of the window's page.
std::vector<SignalConnection> guard_navigations(WebKitWebView* view, const NavigationSink& sink);

}  // namespace shell::gtk
