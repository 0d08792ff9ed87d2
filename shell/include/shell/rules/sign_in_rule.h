#pragma once
// Signing in through an identity provider that refuses to be framed. Many web applications send
// a signed-out visitor to a provider on another origin, which sends them back with a session;
// the providers forbid framing, as a framed login page is how credentials are stolen. Such a page
// may be shown in a sign-in window of its own instead: which refused page, and when that window
// has done its work.

#include <string>
#include <string_view>

#include "shell/seam/navigation.h"

namespace shell {

// How the frame's document came to the page that refused to be framed.
enum class RefusedBy {
  first_request,  // the frame's own URL refused
  redirect,       // the server sent the frame's request on
  script,         // a script (or a form) of the frame moved it
  link,           // the user's click on a link
};

struct RefusedDocument {
  std::string app_origin;  // the remote application's, scheme://host[:port]
  std::string url;         // the page that refused to be framed
  RefusedBy by = RefusedBy::first_request;
  bool own_document = true;  // the remote application's frame, not a frame inside it
  bool window_open = false;  // a sign-in window is open already
  int returns = 0;           // sign-in windows that came back within the last kSignInWindow
};

enum class SignInVerdict {
  refused,       // it stays refused: the failure screen says so
  open_window,   // shown in a sign-in window
  keep_waiting,  // the open sign-in window goes on; this refusal changes nothing
  looping,       // the provider keeps sending the frame back: the failure screen
};

// A provider that returns more often than this within a minute is going round in a loop.
inline constexpr int kSignInReturnsPerMinute = 3;

SignInVerdict decide_refused_document(const RefusedDocument& refused);

// Whether a sign-in window's top-level page at `url` is back on the remote application's origin:
// once that page has loaded, the window has done its work.
bool sign_in_came_back(std::string_view app_origin, std::string_view url);

// Where the sign-in window's page may go once it is open. As at its opening, never to plain
// http, by a link, a script or a server's redirect: a sign-in page there could be anyone's, and
// what the user types into it anyone's to read. The window's page stays on https (or on a blank
// page on its way); its frames may show what they like but plain http.
enum class SignInStep {
  go,          // the web view goes on as it would
  refuse,      // cancelled: the page stays where it is, and its header says why
  window_rule  // a new window: decided as one from a popup is
};

SignInStep decide_sign_in_navigation(const NavigationRequest& request);

}  // namespace shell
