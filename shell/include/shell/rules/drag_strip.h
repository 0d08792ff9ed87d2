#pragma once
// The drag strip: a band along the top of a window where a press that moves past the desktop's
// drag threshold moves the window, and one that is released without moving reaches the page as
// the user's own press and release. The backend holds each press there until it knows which.

#include "shell/window_settings.h"

namespace shell {

// Whether (x, y), in the page's CSS pixels, is on the strip of a page `width` wide.
bool on_drag_strip(const DragStrip& strip, double width, double x, double y);

// What the backend is told of each pointer or key event while the strip may hold a press.
enum class StripEvent { press, motion, release, other };

struct StripFacts {
  StripEvent event = StripEvent::other;
  bool holding = false;   // a press on the strip is held
  bool on_strip = false;  // press: it is on the strip
  bool moving = false;    // the held press started the window's move, and its button is still down
  bool buttons_down = false;  // motion: some button is held through it
  double dx = 0, dy = 0;      // motion: from the held press
  int threshold = 8;          // the desktop's drag threshold, in logical pixels
};

enum class StripVerdict {
  pass,     // the event goes on to the page as it came
  hold,     // the press is kept from the page until it is known what it is
  swallow,  // a move within the threshold: the page sees nothing of a press that may drag
  drag,     // the held press starts the window's move, and the page never sees it
  replay,   // the held press goes to the page, then this event
  // While the window moves, the page sees nothing of the moving press's motion or its release
  // (the window manager may hand either back as it lets the pointer go): motion is swallowed,
  // the release is swallowed and ends the move, and anything else ends it and is decided anew.
  swallow_move,
  release_move,
  end_move,
};

StripVerdict decide_strip(const StripFacts& facts);

}  // namespace shell
