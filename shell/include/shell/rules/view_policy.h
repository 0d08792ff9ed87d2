#pragma once
// The one order in which a web view's policy questions are answered. A web engine asks each of
// them at one place (WebKit: the `decide-policy` signal); the backend has one handler per view,
// which reports what the engine asks and carries out the step named here.

#include "shell/rules/download_rule.h"
#include "shell/seam/navigation.h"

namespace shell {

enum class PolicyQuestion {
  navigation_action,  // a frame is about to go somewhere
  new_window_action,  // a link, form or script asks for a new window
  response,           // a response is about to be shown
  other,
};

enum class ViewRole {
  window,   // a window's own view, with the page API
  popup,    // a sign-in popup: its page goes wherever the sign-in takes it
  sign_in,  // the sign-in window: its page goes wherever the sign-in takes it, but never to http
  held,     // a new window on no address yet, unseen: where it first goes decides what it becomes
};

struct PolicyFacts {
  PolicyQuestion question = PolicyQuestion::other;
  ViewRole view = ViewRole::window;
  NavigationKind kind = NavigationKind::script;  // for the two actions
  ResponseFacts response;                        // for a response
};

enum class PolicyStep {
  engine,      // the web engine goes on as it would by itself
  navigation,  // the navigation rule decides; its verdict is carried out
  download,    // the response is saved as a download
};

// - A window's navigations are all the navigation rule's. Of its new windows only those a link
//   or a form asks for are: window.open() goes through `create`, where the engine says whether
//   the page asked for a popup.
// - In a popup, and in a window of the application's own, only what would open yet another
//   window is decided.
// - In a new window held on no address, every navigation is decided: the first real one says
//   whether it becomes a window of the program or goes to the browser.
// - In the sign-in window every navigation is decided, and its page's document once more by
//   where it really is, after redirects.
// - A response that the view cannot show becomes a download, in any frame, before anything else
//   is asked of it; otherwise the main frame's document is decided once more by where it really
//   is (after redirects, and for navigations the engine named no frame for). A popup's responses
//   are the engine's.
PolicyStep policy_step(const PolicyFacts& facts);

}  // namespace shell
