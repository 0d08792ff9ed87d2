#include "shell/backend/text_scale.h"

#include <gtest/gtest.h>

namespace shell {
namespace {

TEST(TextScale, ThePageKeepsItsSizeAndItsTextFollowsTheDesktop) {
  const struct {
    const char* name;
    TextScaleFacts facts;
    TextScaleVerdict verdict;
  } cases[] = {
      {"96 dpi", {98304, false}, {true, 1.0}},
      {"large text", {147456, false}, {true, 1.5}},
      {"a desktop that sets none", {-1, false}, {true, 1.0}},
      {"zero", {0, false}, {true, 1.0}},
      {"beyond the largest", {98304 * 8, false}, {true, kTextScaleMax}},
      {"below the smallest", {98304 / 8, false}, {true, kTextScaleMin}},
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
