/*
 * Works out how large a window and its page should be from the desktop's text scale, given as a
 * dpi value where 98304 means scale 1. A window grows or shrinks with the scale, within the work
 * area, and its page zoom follows; the level handed to the web view makes up for the scaling that
 * the view does itself. A popup keeps its size and just its text is scaled. A dpi of zero or -1
 * gives scale 1, and extreme scales are held at kTextScaleMin and kTextScaleMax.
 */
#include "shell/rules/text_scale.h"

#include <gtest/gtest.h>

namespace shell {
namespace {

constexpr int kDpi96 = 98304;
constexpr LogicalSize kBase{1000, 600};

TEST(WindowScale, TheWindowGrowsByTheTextScaleAsFarAsTheWorkAreaLets) {
  const struct {
    const char* name;
    int dpi;
    // Each side is capped separately and the zoom is not reduced with it: at 1.5 the base of 1000
    // by 600 wants 1500 by 900, and a work area 1280 wide makes that 1280 by 900, still at zoom
    // 1.5. Without a work area the scaled size stands; a tiny one gives way to
    // kSmallestScaledWindow.
    std::optional<LogicalSize> work_area;
    LogicalSize window;
    double zoom;
  } cases[] = {
      {"96 dpi", kDpi96, LogicalSize{1920, 1050}, {1000, 600}, 1.0},
      {"1.25", kDpi96 * 5 / 4, LogicalSize{1920, 1050}, {1250, 750}, 1.25},
      {"1.5", kDpi96 * 3 / 2, LogicalSize{1920, 1050}, {1500, 900}, 1.5},
      {"2", kDpi96 * 2, LogicalSize{3840, 2100}, {2000, 1200}, 2.0},
      {"a smaller scale shrinks it", kDpi96 * 3 / 4, LogicalSize{1920, 1050}, {750, 450}, 0.75},
      {"too narrow: the width alone gives way",
       kDpi96 * 3 / 2,
       LogicalSize{1280, 1050},
       {1280, 900},
       1.5},
      {"too low: the height alone", kDpi96 * 3 / 2, LogicalSize{1920, 860}, {1500, 860}, 1.5},
      {"too small both ways", kDpi96 * 3 / 2, LogicalSize{1280, 800}, {1280, 800}, 1.5},
      {"a work area smaller than the base caps it at scale 1",
       kDpi96,
       LogicalSize{800, 570},
       {800, 570},
       1.0},
      {"a work area too small to be true", kDpi96 * 3 / 2, LogicalSize{100, 30},
       kSmallestScaledWindow, 1.5},
      {"no work area known", kDpi96 * 3 / 2, std::nullopt, {1500, 900}, 1.5},
      {"a desktop that sets no dpi", -1, LogicalSize{1920, 1050}, {1000, 600}, 1.0},
      {"dpi zero", 0, LogicalSize{1920, 1050}, {1000, 600}, 1.0},
      {"beyond the largest scale", kDpi96 * 8, std::nullopt, {3000, 1800}, kTextScaleMax},
      {"below the smallest", kDpi96 / 8, std::nullopt, {500, 300}, kTextScaleMin},
  };
  for (const auto& c : cases) {
    const auto got = decide_window_scale({c.dpi, kBase, c.work_area, c.zoom, false});
    EXPECT_EQ(got.window, c.window) << c.name;
    EXPECT_DOUBLE_EQ(got.page_zoom, c.zoom) << c.name;
  }
}

// The web view multiplies its level by the desktop's factor itself (unbounded, and not at all
// for no dpi): the level given to it makes up the difference to the verdict's zoom.
TEST(WindowScale, TheViewsLevelMakesItsPageZoomTheVerdictsAndLeavesTheUsersLevelAlone) {
  const struct {
    const char* name;
    int dpi;
    double view_scale;
    bool zoom_hotkeys;
    // The zoom wanted, divided by the view's own scale: 3 over 8 for a dpi eight times the base,
    // and 0.5 over 0.125, or 4, for an eighth of it. A view scale of zero is read as 1, which
    // avoids dividing by it. Empty means that the level must be left alone.
    std::optional<double> level;
  } cases[] = {
      {"the view already scales by 1.5", kDpi96 * 3 / 2, 1.5, false, 1.0},
      {"a view that scales by 8 is held at 3", kDpi96 * 8, 8.0, false, 3.0 / 8.0},
      {"one that scales by 1/8 is held at 0.5", kDpi96 / 8, 0.125, false, 4.0},
      {"a view that does not scale", kDpi96 * 2, 1.0, false, 2.0},
      {"a view scale of nothing is taken as none", kDpi96 * 2, 0.0, false, 2.0},
      {"zoom keys on: the level is the user's", kDpi96 * 3 / 2, 1.5, true, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto got =
        decide_window_scale({c.dpi, kBase, std::nullopt, c.view_scale, c.zoom_hotkeys});
    ASSERT_EQ(got.view_level.has_value(), c.level.has_value()) << c.name;
    if (c.level) {
      EXPECT_DOUBLE_EQ(*got.view_level, *c.level) << c.name;
    }
  }
}

TEST(TextScale, APopupKeepsItsSizeAndItsTextFollowsTheDesktop) {
  const struct {
    const char* name;
    TextScaleFacts facts;
    TextScaleVerdict verdict;
  } cases[] = {
      {"96 dpi", {kDpi96, false}, {true, 1.0}},
      {"large text", {147456, false}, {true, 1.5}},
      {"a desktop that sets none", {-1, false}, {true, 1.0}},
      {"zero", {0, false}, {true, 1.0}},
      {"beyond the largest", {kDpi96 * 8, false}, {true, kTextScaleMax}},
      {"below the smallest", {kDpi96 / 8, false}, {true, kTextScaleMin}},
      {"zoom keys on: the page zoom stays the view's", {147456, true}, {false, 1.0}},
  };
  for (const auto& c : cases) {
    const TextScaleVerdict got = decide_text_scale(c.facts);
    EXPECT_EQ(got.text_only, c.verdict.text_only) << c.name;
    EXPECT_DOUBLE_EQ(got.text_zoom, c.verdict.text_zoom) << c.name;
  }
}

}  // namespace
}  // namespace shell
