/*
 * Checks the accessible text of a window against the phase its frame is in, one table row per
 * situation.
 */
#include "shell/rules/accessible_window.h"

#include <gtest/gtest.h>

namespace shell {
namespace {

// The page's title counts only once loaded, and is left out when it equals the product name, which
// would otherwise be read twice. A failure reason of blanks alone counts as none, so no colon
// trails the message. The second text is empty in every row.
TEST(AccessibleWindow, TheNameFollowsTheFramesState) {
  const struct {
    const char* name;
    AccessibleWindowFacts facts;
    AccessibleWindowText text;
  } cases[] = {
      {"loading", {"Quillmoor", FramePhase::loading, "", ""}, {"Quillmoor \u2014 loading", ""}},
      {"a title before the load is not the application's",
       {"Quillmoor", FramePhase::loading, "", "Old inbox"},
       {"Quillmoor \u2014 loading", ""}},
      {"failed with its reason",
       {"Quillmoor", FramePhase::failed, "The server could not be reached.", ""},
       {"Quillmoor \u2014 connection failed: The server could not be reached.", ""}},
      {"failed without one",
       {"Quillmoor", FramePhase::failed, "  ", ""},
       {"Quillmoor \u2014 connection failed", ""}},
      {"loaded, with the application's title",
       {"Quillmoor", FramePhase::loaded, "", "Inbox (3)"},
       {"Quillmoor \u2014 Inbox (3)", ""}},
      {"loaded, untitled", {"Quillmoor", FramePhase::loaded, "", ""}, {"Quillmoor", ""}},
      {"loaded, titled as the product",
       {"Quillmoor", FramePhase::loaded, "", "Quillmoor"},
       {"Quillmoor", ""}},
  };
  // EXPECT lets the remaining rows run after a mismatch, and the row's name tells which one
  // failed.
  for (const auto& c : cases) EXPECT_EQ(accessible_window_text(c.facts), c.text) << c.name;
}

}  // namespace
}  // namespace shell
