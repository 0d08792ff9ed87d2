#pragma once
// A web view's navigations, reported to the core as NavigationRequests and decided by its
// verdict: the view's `decide-policy` signal.

#include <webkit/webkit.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "gobject_ref.h"
#include "shell/rules/user_gestures.h"
#include "shell/seam/navigation.h"

namespace shell::gtk {

using NavigationSink = std::function<NavigationVerdict(const NavigationRequest&)>;

// What a window keeps for its view's policy questions beyond any one of them.
struct PageGuard {
  // The load of the window's page under way is the native side's own (its content, a reload
  // after the web process died): set by the window as it loads, cleared once the load has
  // committed or failed. Its response names no document that asked for it, as the response of a
  // foreign frame's navigation that hides its referrer names none either.
  bool native_load = false;
  // Where the navigations that WebKit says came from a gesture are told, for the downloads
  // they may start.
  UserGestures* gestures = nullptr;
};

// The Referer that WebKit put on `request`: the document that asked for it, or "" when none.
std::string referrer_of(WebKitURIRequest* request);

// What WebKit tells of a navigation action, as the core's request. Only the fields named here
// are read; WebKitGTK says nothing of the frame a navigation comes from or replaces but for the
// target name of a link ("_top", "_blank").
NavigationRequest navigation_request(WebKitNavigationAction* action, bool new_window);

// Guards the window's own page for as long as the connections live: its `decide-policy`
// questions go through the view's one dispatcher (policy_dispatch.h), with the navigation rule's
// verdicts carried out; and on `load-changed` (STARTED, REDIRECTED; main frame only) a load whose
// URI the core would not keep at the top is stopped before it commits, and its failure
// (`load-failed`) shows no error page in place of the window's page.
// `page` must outlive the connections.
std::vector<SignalConnection> guard_navigations(WebKitWebView* view, const NavigationSink& sink,
                                                PageGuard& page);

}  // namespace shell::gtk
