/*
 * Checks the two decisions behind dragging the window by a strip at its top: whether a point lies
 * on the strip, and what to do with each event given the state so far. The second is a pure
 * function of its facts, so each row states the whole situation.
 */
#include "shell/rules/drag_strip.h"

#include <gtest/gtest.h>

namespace shell {
namespace {

TEST(DragStrip, IsTheBandBetweenItsInsets) {
  // Insets of 60 on the left and 120 on the right and a height of 40: at width 1000 the strip
  // covers x from 60 to just below 880 and y from 0 to just below 40.
  const DragStrip strip{60, 120, 40};
  const struct {
    double x, y;
    bool on;
  } cases[] = {
      {60, 0, true},    {500, 20, true},  {879.5, 39.5, true}, {59.9, 20, false}, {880, 20, false},
      {500, 40, false}, {500, -1, false}, {990, 5, false},     {10, 5, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(on_drag_strip(strip, 1000, c.x, c.y), c.on) << c.x << ", " << c.y;
  }
  EXPECT_FALSE(on_drag_strip(DragStrip{}, 1000, 500, 0)) << "a strip of no height";
}

TEST(DragStrip, APressIsHeldUntilItMovesOrEnds) {
  using E = StripEvent;
  using V = StripVerdict;
  const struct {
    const char* what;
    // In order: the event, whether a press is held, whether the point is on the strip, whether the
    // window is moving, whether the button is down, the distance moved in x and y, and the
    // threshold. Each axis is compared alone and must exceed the threshold, so 8 and -8 are
    // swallowed while 9 on either axis drags.
    StripFacts facts;
    StripVerdict verdict;
  } cases[] = {
      {"a press on the strip", {E::press, false, true}, V::hold},
      {"a press elsewhere", {E::press, false, false}, V::pass},
      {"a move with nothing held", {E::motion, false, false, false, false, 50, 50}, V::pass},
      {"a release with nothing held", {E::release, false}, V::pass},
      {"a key with nothing held", {E::other, false}, V::pass},
      {"a move within the threshold", {E::motion, true, false, false, true, 8, -8}, V::swallow},
      {"a move past it sideways", {E::motion, true, false, false, true, 9, 0}, V::drag},
      {"a move past it upwards", {E::motion, true, false, false, true, 0, -9}, V::drag},
      {"a larger threshold", {E::motion, true, false, false, true, 12, 0, 16}, V::swallow},
      {"the release", {E::release, true}, V::replay},
      {"another button pressed", {E::press, true, true}, V::replay},
      {"a key or a scroll", {E::other, true}, V::replay},
      {"a move while the window moves", {E::motion, false, false, true, true}, V::swallow_move},
      {"the moving press's release", {E::release, false, false, true}, V::release_move},
      {"the pointer back with no button", {E::motion, false, false, true, false}, V::end_move},
      {"a key while the window moves", {E::other, false, false, true}, V::end_move},
      {"a new press after the move", {E::press, false, true, true}, V::end_move},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(decide_strip(c.facts), c.verdict);
  }
}

}  // namespace
}  // namespace shell
