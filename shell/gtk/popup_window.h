#pragma once
// The new windows a window's page opens: WebKit's `create` signal, and the context menu's Open
// items, for which WebKit opens no view. A popup with a size (a sign-in
// popup) gets a window of its own, and so does a new window of the application's own origin (a
// window of the program's, on the application's session); one on no address yet waits unseen
// for its script to give it one; the others go where the core sends them.

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <cstdint>
#include <list>
#include <memory>
#include <string>

#include "editing_keys.h"
#include "gobject_ref.h"
#include "navigation_policy.h"
#include "shell/rules/open_windows.h"
#include "shell/rules/popup_rule.h"
#include "shell/rules/user_gestures.h"
#include "shell/rules/view_policy.h"
#include "site_header.h"
#include "text_scale.h"

namespace shell::gtk {

class PopupWindow;

// The popups of one window. They share its web process and network session (cookies, and
// window.opener, work), but not its page scripts or its message channel: no page API, no bridge.
class Popups {
 public:
  // The gestures and the count of open windows are the program's, and outlive this.
  // `zoom_hotkeys` is the opener window's: its popups share its view's settings.
  Popups(GtkWindow* parent, WebKitWebView* opener, const NavigationSink& sink,
         UserGestures& gestures, OpenWindows& windows, bool zoom_hotkeys);
  ~Popups();  // closes every popup: they do not outlive their window
  Popups(const Popups&) = delete;
  Popups& operator=(const Popups&) = delete;

  // WebKit's `create` on the window's view or on one of its popups: the view of a new popup
  // window, or nothing when none opens.
  GtkWidget* create(WebKitWebView* opener, WebKitNavigationAction* action, bool from_popup);
  // The user chose an Open item of the context menu for `url`: opened where the core says. The
  // choice is the user's own, made in the program's menu, so no press is spent on it.
  void open_from_menu(const std::string& url);
  // Posted: the popup's own handlers may be on the stack.
  void remove(PopupWindow* popup);
  // What a handler that may outlive this holds to reach it.
  std::weak_ptr<Popups*> token() const { return self_; }
  bool zoom_hotkeys() const { return zoom_hotkeys_; }

 private:
  void open_app_window(const std::string& url);

  GtkWindow* parent_;
  WebKitWebView* main_view_;  // the window's, which outlives this
  const NavigationSink& sink_;
  UserGestures& gestures_;
  OpenWindows& windows_;
  bool zoom_hotkeys_;
  std::list<std::unique_ptr<PopupWindow>> open_;
  std::shared_ptr<Popups*> self_;  // what posted work holds, cleared when this goes away
  SignalConnection create_;
};

// A new window's view and, once the core has said what it is, its window: a popup, or a window
// of the application's own. Either is decorated, resizable and headed by its page's site, and
// neither has the page API: only the window's own view is registered for it.
class PopupWindow {
 public:
  // Waits unseen until WebKit says what the page asked for (`ready-to-show`).
  PopupWindow(Popups& owner, WebKitWebView* opener, GtkWindow* parent, const NavigationSink& sink,
              std::string target, NewViewSource source, OpenWindows::Slot slot);
  ~PopupWindow();
  PopupWindow(const PopupWindow&) = delete;
  PopupWindow& operator=(const PopupWindow&) = delete;

  WebKitWebView* view() const { return view_.get(); }
  // Loads `url` and shows it as a window of the application's own at once: a link that no
  // `create` made a view for.
  void open_as_app_window(const std::string& url);

 private:
  void ready_to_show();
  // Held on no address: where its script sends it first decides, or it closes after a while.
  void hold();
  NavigationVerdict decide_held(const NavigationRequest& request);
  void decide_as(ViewRole role);
  void show_popup();
  void show_app_window();
  void present(ViewSize size, bool over_parent);

  Popups& owner_;
  OpenWindows::Slot slot_;  // its place among the program's windows, from its view's creation
  GtkWindow* parent_;
  const NavigationSink& sink_;
  std::string target_;
  NewViewSource source_;
  int opener_width_, opener_height_;  // what WebKit gives a new window that asks for no size
  Ref<WebKitWebView> view_;
  Ref<GtkWindow> window_;
  std::unique_ptr<SiteHeader> header_;    // once shown
  std::unique_ptr<EditingKeys> editing_;  // likewise
  std::unique_ptr<TextScale> text_scale_;
  bool window_destroyed_ = false;
  GdkRectangle geometry_{};
  Ref<GCancellable> cancel_ = Ref<GCancellable>::adopt(g_cancellable_new());
  bool app_window_ = false;       // a window of the application's own: it may open new ones
  bool held_ = false;             // waiting unseen for an address
  std::uint64_t held_timer_ = 0;  // closes it when none came
  NavigationSink held_sink_;      // its own while held, which its view's dispatcher asks
  SignalConnection policy_;       // its view's dispatcher, as a popup or while held
  std::vector<SignalConnection> connections_;
};

}  // namespace shell::gtk
