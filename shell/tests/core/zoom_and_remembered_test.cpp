/*
 * Tests the zoom level rules and the state that keeps a zoom level and per-origin permission
 * answers as text. Levels move along fixed steps between two ends, and Remembered goes out through
 * text() and comes back through parse(), which yields a state or an error with a message. The two
 * meet in starting_zoom and zoom_change, which take the remembered level as an optional.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "shell/rules/remembered.h"
#include "shell/rules/zoom_steps.h"

namespace shell {
namespace {

// A level between two steps moves to the neighbour in the direction asked: 1.15 goes to 1.2 or
// 1.1. 1.2000001 counts as 1.2, so zooming out gives 1.1 and not 1.2. Beyond the ends a level acts
// like the nearer end: 9.0 steps out to 2.4, as 3.0 does.
TEST(ZoomSteps, StepThroughTheUsualLevelsAndStopAtTheEnds) {
  struct Case {
    double from, in, out;
  } cases[] = {
      {1.0, 1.1, 0.9},  {1.1, 1.2, 1.0},        {1.2, 1.33, 1.1}, {0.3, 0.5, 0.3}, {3.0, 3.0, 2.4},
      {1.15, 1.2, 1.1}, {1.2000001, 1.33, 1.1}, {0.1, 0.5, 0.3},  {9.0, 3.0, 2.4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from);
    EXPECT_DOUBLE_EQ(zoom_in(c.from), c.in);
    EXPECT_DOUBLE_EQ(zoom_out(c.from), c.out);
  }
  EXPECT_DOUBLE_EQ(zoom_in(zoom_in(kZoomDefault)), 1.2);
}

TEST(ZoomSteps, ClampMakesAnyStoredNumberUsable) {
  EXPECT_DOUBLE_EQ(clamp_zoom(1.5), 1.5);
  EXPECT_DOUBLE_EQ(clamp_zoom(0.01), kZoomMin);
  EXPECT_DOUBLE_EQ(clamp_zoom(50), kZoomMax);
  // Zero, negative, NaN and infinite values carry no usable level, so they give the default;
  // infinity is not cut to the maximum as 50 is.
  EXPECT_DOUBLE_EQ(clamp_zoom(0), kZoomDefault);
  EXPECT_DOUBLE_EQ(clamp_zoom(-2), kZoomDefault);
  EXPECT_DOUBLE_EQ(clamp_zoom(std::nan("")), kZoomDefault);
  EXPECT_DOUBLE_EQ(clamp_zoom(std::numeric_limits<double>::infinity()), kZoomDefault);
}

TEST(Remembered, WhatIsWrittenReadsBackTheSame) {
  Remembered state;
  state.set_zoom(1.2);
  state.set_permission("https://app.example", "camera", true);
  state.set_permission("https://app.example", "microphone", false);
  state.set_permission("https://other.example:8443", "notifications", true);

  auto back = Remembered::parse(state.text());
  ASSERT_TRUE(back) << back.error().text;
  EXPECT_EQ(back.value().zoom(), 1.2);
  EXPECT_EQ(back.value().permission("https://app.example", "camera"), true);
  EXPECT_EQ(back.value().permission("https://app.example", "microphone"), false);
  EXPECT_EQ(back.value().permission("https://other.example:8443", "notifications"), true);
  // An answer that was not stored reads as nullopt, which stays distinct from a stored false.
  EXPECT_EQ(back.value().permission("https://app.example", "notifications"), std::nullopt);
  EXPECT_EQ(back.value().permission("https://unknown.example", "camera"), std::nullopt);
  EXPECT_EQ(back.value().text(), state.text());
}

TEST(Remembered, AnEmptyFileRemembersNothing) {
  for (const char* text : {"", "  \n"}) {
    auto state = Remembered::parse(text);
    ASSERT_TRUE(state);
    EXPECT_EQ(state.value().zoom(), std::nullopt);
    EXPECT_EQ(state.value().permission("https://app.example", "camera"), std::nullopt);
  }
}

TEST(Remembered, ADamagedFileIsAnErrorNotAGuess) {
  // The texts fail at different depths: broken JSON, a top level that is not an object, a format
  // that is absent or 7, then a wrong type for the zoom, the permissions, one answer and one
  // origin.
  const char* damaged[] = {
      "{\"format\": 1, \"zoom\": 1.2",  // cut off mid-write by an older, non-atomic writer
      "\x01\x02 not text",
      "[1, 2]",
      "{\"zoom\": 1.2}",
      "{\"format\": 7, \"zoom\": 1.2}",
      "{\"format\": 1, \"zoom\": \"big\"}",
      "{\"format\": 1, \"permissions\": []}",
      "{\"format\": 1, \"permissions\": {\"https://a.example\": {\"camera\": \"yes\"}}}",
      "{\"format\": 1, \"permissions\": {\"https://a.example\": true}}",
  };
  for (const char* text : damaged) {
    SCOPED_TRACE(text);
    auto state = Remembered::parse(text);
    ASSERT_FALSE(state);
    EXPECT_FALSE(state.error().text.empty());
  }
}

TEST(ZoomSteps, AWindowStartsAtTheRememberedLevelOnlyWithZoomOn) {
  struct Case {
    bool zoom_hotkeys;
    std::optional<double> remembered, start;
  } cases[] = {
      {false, std::nullopt, std::nullopt},
      {false, 1.5, std::nullopt},
      {true, std::nullopt, 1.0},
      {true, 1.5, 1.5},
      {true, 40.0, 3.0},
      {true, -1.0, 1.0},
  };
  // With zoom off, even a remembered 1.5 gives nullopt. With it on, 40.0 is cut to 3.0 and -1.0
  // falls back to 1.0.
  for (const auto& c : cases) {
    EXPECT_EQ(starting_zoom(c.zoom_hotkeys, c.remembered), c.start)
        << c.zoom_hotkeys << " " << c.remembered.value_or(0);
  }
}

// Saving depends on the remembered level, not on whether the current one moves: reset at 1.0 saves
// when nothing is remembered, but not when 1.0 already is.
TEST(ZoomSteps, AKeyMovesTheLevelAndSavesOnlyAChange) {
  struct Case {
    ZoomKey key;
    double current;
    std::optional<double> remembered;
    double level;
    bool save;
  } cases[] = {
      {ZoomKey::in, 1.0, std::nullopt, 1.1, true}, {ZoomKey::in, 1.0, 1.0, 1.1, true},
      {ZoomKey::in, 3.0, 3.0, 3.0, false},         {ZoomKey::out, 0.3, 0.3, 0.3, false},
      {ZoomKey::out, 1.1, 1.1, 1.0, true},         {ZoomKey::reset, 2.0, 2.0, 1.0, true},
      {ZoomKey::reset, 1.0, 1.0, 1.0, false},      {ZoomKey::reset, 1.0, std::nullopt, 1.0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.current);
    const auto change = zoom_change(c.key, c.current, c.remembered);
    EXPECT_DOUBLE_EQ(change.level, c.level);
    EXPECT_EQ(change.save, c.save);
  }
}

// The sign picks the direction, negative for in and positive for out; a zero step gives no key
// even when the first argument is true.
TEST(ZoomSteps, OnlyACtrlWheelStepZooms) {
  EXPECT_EQ(wheel_zoom(true, -1), ZoomKey::in);
  EXPECT_EQ(wheel_zoom(true, 1), ZoomKey::out);
  EXPECT_EQ(wheel_zoom(true, 0), std::nullopt);
  EXPECT_EQ(wheel_zoom(false, -1), std::nullopt);
}
}  // namespace
}  // namespace shell
