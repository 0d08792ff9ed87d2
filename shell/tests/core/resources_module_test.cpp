// Native resources belong to the window whose page made them.

#include <gtest/gtest.h>

#include "module_harness.h"

namespace shell {
namespace {

using testing::ModuleHarness;
using testing::rejected;
using testing::resolved;

struct Counted final : Resource {
  explicit Counted(int& alive) : alive(alive) { ++alive; }
  ~Counted() override { --alive; }
  int& alive;
};

TEST(ResourcesModule, ARidWorksOnlyForItsOwnWindowAndGoesWithIt) {
  ModuleHarness run;
  int alive = 0;
  auto& table = run.modules().services().resources;
  const Rid mine = table.add("main", std::make_shared<Counted>(alive));
  const Rid kept = table.add("main", std::make_shared<Counted>(alive));
  const Rid theirs = table.add("other", std::make_shared<Counted>(alive));
  EXPECT_EQ(alive, 3);

  // Another window's rid is not there for this page, and nothing is released by trying.
  EXPECT_EQ(run.call("other", "plugin:resources|close", Json{{"rid", mine}}),
            rejected("resource not found"));
  EXPECT_EQ(table.find_as<Counted>("other", mine), nullptr);
  EXPECT_EQ(alive, 3);

  EXPECT_EQ(run.call("main", "plugin:resources|close", Json{{"rid", mine}}), resolved(nullptr));
  EXPECT_EQ(alive, 2);
  // Closed once; its number is not handed out again.
  EXPECT_EQ(run.call("main", "plugin:resources|close", Json{{"rid", mine}}),
            rejected("resource not found"));
  EXPECT_GT(table.add("main", std::make_shared<Counted>(alive)), theirs);

  run.close("main");
  EXPECT_EQ(alive, 1);
  EXPECT_EQ(table.find("main", kept), nullptr);
  EXPECT_NE(table.find_as<Counted>("other", theirs), nullptr);
}

}  // namespace
}  // namespace shell
