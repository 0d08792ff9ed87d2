#include "shell/rules/drag_strip.h"

#include <cmath>

namespace shell {

bool on_drag_strip(const DragStrip& strip, double width, double x, double y) {
  return y >= 0 && y < strip.height && x >= strip.left && x < width - strip.right;
}

StripVerdict decide_strip(const StripFacts& f) {
  if (f.moving) {
    if (f.event == StripEvent::motion && f.buttons_down) return StripVerdict::swallow_move;
    return f.event == StripEvent::release ? StripVerdict::release_move : StripVerdict::end_move;
  }
  if (!f.holding) {
    return f.event == StripEvent::press && f.on_strip ? StripVerdict::hold : StripVerdict::pass;
  }
  switch (f.event) {
    case StripEvent::motion:
      // GTK's own rule for a drag: beyond the threshold on either axis.
      return std::abs(f.dx) > f.threshold || std::abs(f.dy) > f.threshold ? StripVerdict::drag
                                                                          : StripVerdict::swallow;
    case StripEvent::release:
    case StripEvent::press:
    case StripEvent::other:
      // Anything else the user does ends the wait: what the press was is then a click.
      return StripVerdict::replay;
  }
  return StripVerdict::replay;
}

}  // namespace shell
