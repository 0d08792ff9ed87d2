// Scripts sent to a window's view before its first document has committed: they would be lost in
// the initial empty document, so they wait and then run in the order they were sent.

#include "shell/seam/view.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fake_window.h"
#include "shell/seam/window.h"

namespace shell {
namespace {

using Scripts = std::vector<std::string>;

TEST(ViewScripts, WaitForTheFirstCommitThenRunInOrderAndAfterItAtOnce) {
  auto fake = std::make_shared<testing::FakeWindow>();
  const Window window(fake);

  EXPECT_EQ(window.evaluate_script("one"), WindowOp::done);
  EXPECT_EQ(window.evaluate_script("two"), WindowOp::done);
  EXPECT_EQ(fake->scripts(), Scripts{}) << "nothing runs in the initial empty document";

  fake->commit();
  EXPECT_EQ(fake->scripts(), (Scripts{"one", "two"}));

  window.evaluate_script("three");
  fake->commit();  // a later document releases nothing twice
  EXPECT_EQ(fake->scripts(), (Scripts{"one", "two", "three"}));
}

TEST(ViewScripts, AWindowThatIsGoneTakesNone) {
  auto fake = std::make_shared<testing::FakeWindow>();
  const Window window(fake);
  fake.reset();
  EXPECT_EQ(window.evaluate_script("lost"), WindowOp::window_gone);
}

}  // namespace
}  // namespace shell
