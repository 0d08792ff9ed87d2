#pragma once
// What a window's web view asks before it goes somewhere, and what the core answers. The backend
// fills a NavigationRequest from what the web view tells it and carries out the verdict.

#include <string>

namespace shell {

enum class NavigationKind {
  link,               // a plain click on a link: it navigates the frame that holds the link
  link_new_tab,       // a Ctrl click or a middle click on a link
  blank_target,       // a link or form whose target is a new window (target="_blank")
  window_open,        // window.open() without popup features
  window_open_popup,  // window.open() with popup features (a size): a sign-in popup
  context_menu,       // the user chose to open a link or an image from the view's context menu
  script,             // anything but a click: location set by a script, a form, a reload, a load
  response,           // a response from the network that is about to become the page
};

// Which frame the navigation replaces. `top` is the window's own page; `frame` covers every frame
// below it, and any navigation whose frame the web view does not name.
enum class NavigationFrame { top, frame };

struct NavigationRequest {
  NavigationKind kind = NavigationKind::script;
  NavigationFrame frame = NavigationFrame::frame;
  std::string target;  // the URL asked for
  bool user_gesture = false;
  // The document that asked, as the request's Referer names it (empty when it names none): a page
  // may leave it out, but cannot make it name another origin.
  std::string referrer{};
  // The native side's own load of the window's page (its content, a reload), which names no
  // document.
  bool native = false;
};

enum class NavigationVerdict {
  stay,        // let the web view go there
  to_browser,  // cancel it; the core has handed the URL to the user's browser
  popup,       // open it in a popup window of the application's own
  app_window,  // open it in a window of the program's, on the application's session
  hold,        // a new window on no address yet: keep it unseen until it goes somewhere
  drop,        // cancel it, nothing else
};

}  // namespace shell
