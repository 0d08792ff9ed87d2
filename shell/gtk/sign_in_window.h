#pragma once
// The sign-in window: a page that refused to be framed, shown in a decorated window of its own
// over the main window, until its top-level page is back on the remote application's origin and
// has loaded there. Its header names the page's site and whether the connection is secure, and
// its page never goes to plain http. It shares the main view's network session (cookies and storage
// are the application's) but none of its page scripts or its message channel; its links and popups
// go where a popup's go.

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editing_keys.h"
#include "gobject_ref.h"
#include "navigation_policy.h"
#include "popup_window.h"
#include "site_header.h"
#include "text_scale.h"

namespace shell::gtk {

class SignInWindow {
 public:
  // `ended` is called once, in a later turn of the loop: with the URL the page came back to, or
  // with nothing when the user closed the window first. Not when this is destroyed by its owner.
  using Ended = std::function<void(std::optional<std::string> came_back_to)>;
  SignInWindow(GtkWindow* parent, WebKitWebView* main_view, Popups& popups,
               const NavigationSink& sink, const std::string& url, std::string app_origin,
               Ended ended);
  ~SignInWindow();
  SignInWindow(const SignInWindow&) = delete;
  SignInWindow& operator=(const SignInWindow&) = delete;

 private:
  void load_changed(WebKitLoadEvent event);
  void end(std::optional<std::string> came_back_to);
  NavigationVerdict decide(const NavigationRequest& request);

  Popups& popups_;
  const NavigationSink& window_sink_;  // the window's, for the new windows its page asks for
  NavigationSink sink_;                // this window's own, which its view's dispatcher asks
  std::string app_origin_;
  Ended ended_;
  bool back_ = false;  // the committed top-level page is on the application's origin
  bool ending_ = false;
  bool refused_in_load_ = false;  // a navigation was refused since the last load event
  Ref<WebKitWebView> view_;
  Ref<GtkWindow> window_;
  std::unique_ptr<SiteHeader> header_;
  std::unique_ptr<EditingKeys> editing_;
  std::unique_ptr<TextScale> text_scale_;
  std::vector<SignalConnection> connections_;
  std::shared_ptr<SignInWindow*> self_;  // what posted work holds, cleared when this goes away
};

}  // namespace shell::gtk
