#pragma once
// The one `decide-policy` handler of a web view: it tells the core what WebKit asks, and carries
// out the step the core names (policy_step) and the navigation rule's verdict.

#include <webkit/webkit.h>

#include "gobject_ref.h"
#include "navigation_policy.h"
#include "shell/rules/view_policy.h"

namespace shell::gtk {

// Handles `decide-policy` on `view` for as long as the connection lives. `sink`, and `page`
// when given (a window's own view), must outlive it.
SignalConnection dispatch_policy(WebKitWebView* view, const NavigationSink& sink, ViewRole role,
                                 PageGuard* page = nullptr);

}  // namespace shell::gtk
