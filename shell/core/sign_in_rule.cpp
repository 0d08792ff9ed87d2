#include "shell/rules/sign_in_rule.h"

#include "origin.h"
#include "shell/url_scheme.h"
#include "url.h"

namespace shell {

SignInVerdict decide_refused_document(const RefusedDocument& refused) {
  // A frame inside the application stays as the application made it, and a link the user
  // follows out of it is the browser's, as it is for every link that leaves.
  if (!refused.own_document) return SignInVerdict::refused;
  if (refused.by == RefusedBy::first_request || refused.by == RefusedBy::link) {
    return SignInVerdict::refused;
  }
  // A sign-in page on plain http could be anyone's; and the application refusing its own frame
  // is no sign-in.
  const auto url = parse_url(refused.url);
  if (!url || url->scheme != "https" || url->host.empty()) return SignInVerdict::refused;
  if (origin_of("", refused.url) == refused.app_origin) return SignInVerdict::refused;
  if (refused.window_open) return SignInVerdict::keep_waiting;
  if (refused.returns >= kSignInReturnsPerMinute) return SignInVerdict::looping;
  return SignInVerdict::open_window;
}

bool sign_in_came_back(std::string_view app_origin, std::string_view url) {
  return !app_origin.empty() && origin_of("", url) == app_origin;
}

SignInStep decide_sign_in_navigation(const NavigationRequest& request) {
  switch (request.kind) {
    case NavigationKind::link_new_tab:
    case NavigationKind::blank_target:
    case NavigationKind::window_open:
    case NavigationKind::window_open_popup:
    case NavigationKind::context_menu:
      return SignInStep::window_rule;
    case NavigationKind::link:
    case NavigationKind::script:
    case NavigationKind::response:
      break;
  }
  const std::string scheme = url_scheme(request.target);
  if (scheme.empty() || scheme == "http") return SignInStep::refuse;
  // A navigation of the web view names no frame, so it may be a frame's; a response says when it
  // is the window's page.
  if (request.frame != NavigationFrame::top) return SignInStep::go;
  if (scheme == "about") return SignInStep::go;
  const auto url = parse_url(request.target);
  return url && scheme == "https" && !url->host.empty() ? SignInStep::go : SignInStep::refuse;
}

}  // namespace shell
