#pragma once
// The popups a window's page opens with window.open(): WebKit's `create` signal. A popup with a
// size (a sign-in popup) gets a window of its own; the others go where the core sends them.

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <list>
#include <memory>
#include <string>

#include "editing_keys.h"
#include "gobject_ref.h"
#include "navigation_policy.h"
#include "shell/backend/open_windows.h"
#include "shell/backend/user_gestures.h"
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
  // Posted: the popup's own handlers may be on the stack.
  void remove(PopupWindow* popup);
  bool zoom_hotkeys() const { return zoom_hotkeys_; }

 private:
  GtkWindow* parent_;
  const NavigationSink& sink_;
  UserGestures& gestures_;
  OpenWindows& windows_;
  bool zoom_hotkeys_;
  std::list<std::unique_ptr<PopupWindow>> open_;
  std::shared_ptr<Popups*> self_;  // what posted work holds, cleared when this goes away
  SignalConnection create_;
};

class PopupWindow {
 public:
  PopupWindow(Popups& owner, WebKitWebView* opener, GtkWindow* parent, const NavigationSink& sink,
              std::string target, OpenWindows::Slot slot);
  ~PopupWindow();
  PopupWindow(const PopupWindow&) = delete;
  PopupWindow& operator=(const PopupWindow&) = delete;

  WebKitWebView* view() const { return view_.get(); }

 private:
  void ready_to_show();
  void show(const GdkRectangle& geometry);

  Popups& owner_;
  OpenWindows::Slot slot_;  // its place among the program's windows, from its view's creation
  GtkWindow* parent_;
  const NavigationSink& sink_;
  std::string target_;
  int opener_width_, opener_height_;  // what WebKit gives a new window that asks for no size
  Ref<WebKitWebView> view_;
  Ref<GtkWindow> window_;
  std::unique_ptr<SiteHeader> header_;    // once shown
  std::unique_ptr<EditingKeys> editing_;  // likewise
  std::unique_ptr<TextScale> text_scale_;
  bool window_destroyed_ = false;
  GdkRectangle geometry_{};
  Ref<GCancellable> cancel_ = Ref<GCancellable>::adopt(g_cancellable_new());
  std::vector<SignalConnection> connections_;
};

}  // namespace shell::gtk
