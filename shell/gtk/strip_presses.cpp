#include "strip_presses.h"

#include <algorithm>

#include "shell/rules/drag_strip.h"
#include "text_scale.h"

namespace shell::gtk {

namespace {

StripEvent strip_event(GdkEventType type) {
  switch (type) {
    case GDK_BUTTON_PRESS:
      return StripEvent::press;
    case GDK_MOTION_NOTIFY:
      return StripEvent::motion;
    case GDK_BUTTON_RELEASE:
      return StripEvent::release;
    default:
      return StripEvent::other;
  }
}

// Whether the user did something that ends the wait; the pointer's crossings and the like pass.
bool user_input(GdkEventType type) {
  switch (type) {
    case GDK_BUTTON_PRESS:
    case GDK_BUTTON_RELEASE:
    case GDK_MOTION_NOTIFY:
    case GDK_KEY_PRESS:
    case GDK_KEY_RELEASE:
    case GDK_SCROLL:
    case GDK_TOUCH_BEGIN:
    case GDK_TOUCHPAD_SWIPE:
    case GDK_TOUCHPAD_PINCH:
    case GDK_TOUCHPAD_HOLD:
      return true;
    default:
      return false;
  }
}

int drag_threshold(GtkWidget* widget) {
  int threshold = 8;
  g_object_get(gtk_widget_get_settings(widget), "gtk-dnd-drag-threshold", &threshold, nullptr);
  return threshold;
}

}  // namespace

StripPresses::StripPresses(GtkWindow* window, GtkWidget* view, const DragStrip& strip)
    : window_(window), view_(view), strip_(strip) {}

StripPresses::Seen StripPresses::filter(GdkEvent* event) {
  // GDK hands a put-back event in again as the same object.
  const auto mine =
      std::ranges::find_if(put_back_, [&](const EventPtr& e) { return e.get() == event; });
  if (mine != put_back_.end()) {
    put_back_.erase(mine);
    return Seen::replayed;
  }
  const GdkEventType type = gdk_event_get_event_type(event);
  if (held_ && type == GDK_GRAB_BROKEN) {
    held_.reset();  // another client took the pointer: the press was neither click nor drag
    return Seen::pass;
  }
  if (moving_ && type == GDK_GRAB_BROKEN) {
    moving_ = false;  // the window manager has the pointer, and the release goes to it
    return Seen::pass;
  }
  if (!user_input(type)) return Seen::pass;

  StripFacts facts;
  facts.event = strip_event(type);
  facts.holding = static_cast<bool>(held_);
  facts.moving = moving_;
  if (facts.event == StripEvent::press && !held_) facts.on_strip = on_strip(event);
  if (facts.event == StripEvent::motion) {
    constexpr auto kButtons = GDK_BUTTON1_MASK | GDK_BUTTON2_MASK | GDK_BUTTON3_MASK |
                              GDK_BUTTON4_MASK | GDK_BUTTON5_MASK;
    facts.buttons_down = (gdk_event_get_modifier_state(event) & kButtons) != 0;
    if (held_) {
      double x = 0, y = 0;
      gdk_event_get_position(event, &x, &y);
      facts.dx = x - held_x_;
      facts.dy = y - held_y_;
      facts.threshold = drag_threshold(GTK_WIDGET(window_));
    }
  }
  switch (decide_strip(facts)) {
    case StripVerdict::pass:
      return Seen::pass;
    case StripVerdict::hold:
      held_.reset(gdk_event_ref(event));
      gdk_event_get_position(event, &held_x_, &held_y_);
      return Seen::stop;
    case StripVerdict::swallow:
    case StripVerdict::swallow_move:
      return Seen::stop;
    case StripVerdict::drag:
      drag();
      return Seen::stop;
    case StripVerdict::replay:
      replay(event);
      return Seen::stop;
    case StripVerdict::release_move:
      moving_ = false;
      return Seen::stop;
    case StripVerdict::end_move:
      moving_ = false;
      return filter(event);
  }
  return Seen::pass;
}

bool StripPresses::on_strip(GdkEvent* press) const {
  double x = 0, y = 0;
  gdk_event_get_position(press, &x, &y);
  // The event is on the surface, the strip on the view, which the window may have drawn a margin
  // around.
  double sx = 0, sy = 0;
  gtk_native_get_surface_transform(GTK_NATIVE(window_), &sx, &sy);
  double vx = 0, vy = 0;
  if (!gtk_widget_translate_coordinates(GTK_WIDGET(window_), view_, x - sx, y - sy, &vx, &vy)) {
    return false;
  }
  // The strip lies over the application's header, which the page's zoom (the desktop's text
  // scale) makes larger: it is measured in the page's CSS pixels.
  const double zoom = page_zoom(WEBKIT_WEB_VIEW(view_));
  return on_drag_strip(strip_, gtk_widget_get_width(view_) / zoom, vx / zoom, vy / zoom);
}

void StripPresses::drag() {
  EventPtr press = std::move(held_);
  moving_ = true;
  GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window_));
  if (!surface || !GDK_IS_TOPLEVEL(surface)) return;
  // From where the press was: the window follows the pointer as if it had moved from there.
  gdk_toplevel_begin_move(GDK_TOPLEVEL(surface), gdk_event_get_device(press.get()),
                          static_cast<int>(gdk_button_event_get_button(press.get())), held_x_,
                          held_y_, gdk_event_get_time(press.get()));
}

void StripPresses::replay(GdkEvent* after) {
  GdkDisplay* display = gdk_event_get_display(after);
  for (GdkEvent* e : {held_.get(), after}) {
    gdk_display_put_event(display, e);
    put_back_.emplace_back(gdk_event_ref(e));
  }
  held_.reset();
}

}  // namespace shell::gtk
