#pragma once
// The window's drag strip (shell/rules/drag_strip.h) on GDK's events. A press on the strip is
// kept from the web view until it is known what it is: once it moves past the desktop's drag
// threshold it moves the window, and the page never sees it; once it ends, it and the event that
// ended it are put back on the display's queue, so they reach the web view along the window
// system's own path, as the user's own press and release (trusted, with the user's activation),
// which no event made by a page script could be.

#include <gtk/gtk.h>

#include <deque>
#include <memory>

#include "shell/window_settings.h"

namespace shell::gtk {

class StripPresses {
 public:
  StripPresses(GtkWindow* window, GtkWidget* view, const DragStrip& strip);
  StripPresses(const StripPresses&) = delete;
  StripPresses& operator=(const StripPresses&) = delete;

  enum class Seen {
    stop,      // kept from the page, for now or for good
    pass,      // goes on as it came
    replayed,  // one put back by this: a press released without moving, which starts no drag
  };
  // Each event of the window, on the way in (capture phase), before anything else sees it.
  Seen filter(GdkEvent* event);

 private:
  struct Unref {
    void operator()(GdkEvent* e) const { gdk_event_unref(e); }
  };
  using EventPtr = std::unique_ptr<GdkEvent, Unref>;

  bool on_strip(GdkEvent* press) const;
  void drag();
  void replay(GdkEvent* after);

  GtkWindow* window_;
  GtkWidget* view_;
  DragStrip strip_;
  EventPtr held_;
  double held_x_ = 0, held_y_ = 0;  // the held press, on the surface
  bool moving_ = false;             // the held press moves the window, and is not released yet
  std::deque<EventPtr> put_back_;   // on the display's queue, in order, not yet seen again
};

}  // namespace shell::gtk
