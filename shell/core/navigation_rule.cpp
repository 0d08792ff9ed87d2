#include "navigation_rule.h"

#include <algorithm>

#include "origin.h"
#include "shell/url_scheme.h"

namespace shell {

namespace {

bool is_one_of(std::string_view origin, std::span<const std::string> origins) {
  return std::ranges::find(origins, origin) != origins.end();
}

// What a frame may show without leaving the page that holds it: its own blank, generated and
// inline documents.
bool in_document_scheme(std::string_view url) {
  const std::string scheme = url_scheme(url);
  return scheme == "about" || scheme == "blob" || scheme == "data";
}

// A user's click may hand its URL to the browser; nothing else may, so a script cannot flood
// the desktop with browser windows.
NavigationVerdict to_browser_if_clicked(const NavigationPolicy& policy,
                                        const NavigationRequest& request) {
  if (request.user_gesture && url_scheme_allowed(request.target, policy.browser_schemes)) {
    return NavigationVerdict::to_browser;
  }
  return NavigationVerdict::drop;
}

// What window.open('') starts a new window on, before its script gives it an address.
bool no_address_yet(std::string_view url) {
  return url.empty() || url == "about:blank";
}

// What a page opens in a new window, after a click only. The application's own pages open in a
// window of the program, which has the application's session (the user's browser is not signed
// in); a window.open() on no address yet waits for one; anything else goes to the browser.
NavigationVerdict new_window(const NavigationPolicy& policy, const NavigationRequest& request) {
  if (!request.user_gesture) return NavigationVerdict::drop;
  const bool application =
      !policy.page_origins.empty() &&
      origin_of(policy.local_scheme, request.target) == policy.page_origins.front();
  if (application) {
    // The program's own pages on that origin are the window's, from its assets: no other window
    // shows what the network answers at their address.
    if (own_page_path(policy.own_pages_url, request.target)) return NavigationVerdict::drop;
    return NavigationVerdict::app_window;
  }
  if (request.kind == NavigationKind::window_open && no_address_yet(request.target)) {
    return NavigationVerdict::hold;
  }
  return to_browser_if_clicked(policy, request);
}

}  // namespace

bool admitted_page(const NavigationPolicy& policy, std::string_view uri) {
  const std::string origin = origin_of(policy.local_scheme, uri);
  return origin == "local" || is_one_of(origin, policy.page_origins);
}

bool foreign_top_navigation(const NavigationPolicy& policy, const NavigationRequest& request) {
  // Asked of the document's response, the one question that WebKit says is the main frame's: its
  // navigations name no frame, neither the one they come from nor the one they replace.
  if (request.kind != NavigationKind::response || request.frame != NavigationFrame::top) {
    return false;
  }
  if (request.native) return false;
  return request.referrer.empty() || !admitted_page(policy, request.referrer);
}

NavigationVerdict decide_navigation(const NavigationPolicy& policy,
                                    const NavigationRequest& request) {
  if (foreign_top_navigation(policy, request)) return NavigationVerdict::drop;
  switch (request.kind) {
    case NavigationKind::link_new_tab:
      // A Ctrl or middle click asks for the browser's own new tab, whatever the origin.
      return to_browser_if_clicked(policy, request);
    case NavigationKind::blank_target:
    case NavigationKind::window_open:
    case NavigationKind::context_menu:
      return new_window(policy, request);
    case NavigationKind::window_open_popup:
      // Sign-in popups: only after a user's gesture, as browsers block them otherwise.
      return request.user_gesture ? NavigationVerdict::popup : NavigationVerdict::drop;
    case NavigationKind::link:
    case NavigationKind::script:
      break;
    case NavigationKind::response:
      // The application's own pages come from its assets: whatever a server answers for their
      // URLs (after a redirect, a script's navigation) does not become the window's page.
      if (request.frame == NavigationFrame::top &&
          own_page_path(policy.own_pages_url, request.target)) {
        return NavigationVerdict::drop;
      }
      break;
  }

  if (request.frame == NavigationFrame::top) {
    // The window's own page stays on the admitted origins: a foreign page there would hold the
    // page API. A click away goes to the browser instead.
    if (admitted_page(policy, request.target)) return NavigationVerdict::stay;
    if (request.kind == NavigationKind::link) return to_browser_if_clicked(policy, request);
    return NavigationVerdict::drop;
  }

  // In a frame: the remote application keeps its own origin, and what frames load by themselves
  // (embedded players, maps, payment forms) takes its course. Only a click that would take the
  // frame elsewhere goes to the browser, and the frame stays where it was.
  if (request.kind == NavigationKind::script) return NavigationVerdict::stay;
  const std::string origin = origin_of(policy.local_scheme, request.target);
  if (!policy.page_origins.empty() && origin == policy.page_origins.front()) {
    return NavigationVerdict::stay;
  }
  if (in_document_scheme(request.target)) return NavigationVerdict::stay;
  return to_browser_if_clicked(policy, request);
}

}  // namespace shell
