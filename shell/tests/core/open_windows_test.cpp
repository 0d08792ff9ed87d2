/*
 * Pins how window slots are counted: take() hands out slots until kLimit are held and then
 * nothing, and destroying a slot frees its place, even after the count itself has gone.
 */
#include "shell/rules/open_windows.h"

#include <gtest/gtest.h>

#include <vector>

namespace shell {
namespace {

TEST(OpenWindows, HoldsTheLimitAndGivesAPlaceBackWhenAWindowGoes) {
  OpenWindows windows;
  std::vector<OpenWindows::Slot> open;
  for (int i = 0; i < OpenWindows::kLimit; ++i) {
    auto slot = windows.take();
    ASSERT_TRUE(slot) << i;
    open.push_back(std::move(*slot));
  }
  EXPECT_EQ(windows.open(), OpenWindows::kLimit);
  EXPECT_FALSE(windows.take());
  EXPECT_EQ(windows.open(), OpenWindows::kLimit) << "a refusal takes no place";

  open.pop_back();
  EXPECT_EQ(windows.open(), OpenWindows::kLimit - 1);
  auto again = windows.take();
  ASSERT_TRUE(again);
  // Moved slots count once.
  OpenWindows::Slot moved = std::move(*again);
  // This destroys the moved-from slot; if that gave back a place too, the count below would be
  // kLimit - 1.
  again.reset();
  EXPECT_EQ(windows.open(), OpenWindows::kLimit);
  open.clear();
  // The one place left is held by `moved`.
  EXPECT_EQ(windows.open(), 1);
}

TEST(OpenWindows, ASlotMayOutliveTheCount) {
  std::optional<OpenWindows::Slot> slot;
  {
    OpenWindows windows;
    slot = windows.take();
    ASSERT_TRUE(slot);
  }
  slot.reset();  // under the sanitizers: no use after free
}

}  // namespace
}  // namespace shell
