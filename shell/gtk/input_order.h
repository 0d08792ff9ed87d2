#pragma once
// The order of the user's input on a window's view (shell/rules/input_order.h) on GDK's events.
// The keys the view is handed are counted where they reach it, and a script of a world of its own,
// in every frame, says when the page has dispatched each. A button's press or release that comes
// while some are unanswered, and all the user does after it, is kept from the window and put back
// on the display's queue in order once they are: it reaches the view along the window system's own
// path, as the user's own input (trusted, with the user's activation), which no event made by a
// page script could be.

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <chrono>
#include <deque>
#include <memory>
#include <vector>

#include "gobject_ref.h"

namespace shell::gtk {

class InputOrder {
 public:
  InputOrder(GtkWindow* window, WebKitWebView* view);
  InputOrder(const InputOrder&) = delete;
  InputOrder& operator=(const InputOrder&) = delete;
  ~InputOrder();

 private:
  using EventPtr = Owned<GdkEvent, gdk_event_unref>;
  using Clock = std::chrono::steady_clock;

  // Whether `event` is among `recent`; it is, from now on.
  static bool remember(std::deque<EventPtr>& recent, GdkEvent* event);

  bool on_window_event(GdkEvent* event);
  void on_view_event(GdkEvent* event);
  void on_answer();
  void go_on(bool at_bound = false);  // at_bound: from the bound's timer
  void put_back(EventPtr event);
  void wake_at_bound();

  GtkWindow* window_;
  Ref<WebKitUserContentManager> content_;
  Owned<WebKitUserScript, webkit_user_script_unref> script_;
  std::vector<SignalConnection> connections_;

  std::deque<EventPtr> passed_keys_;  // the last keys the window let by, and
  std::deque<EventPtr> handed_keys_;  // the last that reached the view
  int handed_ = 0;                    // key events that reached the view
  int answered_ = 0;                  // of those, the ones the page says it dispatched
  std::deque<EventPtr> held_;
  Clock::time_point silent_since_;      // the page's last answer, or the oldest of `held_` if later
  std::deque<EventPtr> put_back_;       // on the display's queue, in order, not yet seen again
  GdkEvent* key_on_its_way_ = nullptr;  // of `put_back_`: a key, until it reaches the view
  guint bound_timer_ = 0;               // removed with this, so it never fires on a dead one
  guint after_key_ = 0;                 // likewise
};

}  // namespace shell::gtk
