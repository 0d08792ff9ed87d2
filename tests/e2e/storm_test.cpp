// Storms of page calls, as a buggy page may send them: ten thousand at once, granted or not.
// Every promise settles with its own answer, the page is drawn again afterwards and the program
// answers as before.

#include <iostream>

#include "e2e_fixture.h"

namespace quillmoor::test {
namespace {

using namespace std::chrono_literals;

class StormTest : public DesktopTest {};

// Counts the animation frames the page gets from the first call until the last answer, and waits
// for one more after it: the page is drawn again once the storm has passed.
constexpr const char* kStorm = R"js(
  let frames = 0;
  let settled = false;
  const tick = () => { frames += 1; if (!settled) requestAnimationFrame(tick); };
  await new Promise((r) => requestAnimationFrame(r));
  requestAnimationFrame(tick);
  const start = performance.now();
  const calls = [];
  for (let i = 0; i < 10000; i += 1) calls.push(quillmoor.invoke(NAME(i)));
  const results = await Promise.allSettled(calls);
  settled = true;
  const ms = Math.round(performance.now() - start);
  const tally = {};
  for (const r of results) {
    const key = r.status + ' ' + (r.status === 'fulfilled' ? typeof r.value : r.reason);
    tally[key] = (tally[key] || 0) + 1;
  }
  await new Promise((r) => requestAnimationFrame(r));
  return {tally, frames, ms};
)js";

std::string storm(const std::string& name_of_i) {
  std::string script = kStorm;
  script.replace(script.find("NAME(i)"), 7, name_of_i);
  return script;
}

TEST_F(StormTest, TenThousandCallsAllSettleAndThePageDrawsOn) {
  ASSERT_TRUE(start_remote());
  ASSERT_TRUE(remote->set_mode("hold"));  // the host page alone, with its loader
  auto app = start_app();
  ASSERT_TRUE(app);

  const struct {
    const char* what;
    std::string name_of_i;
    Json tally;
  } cases[] = {
      {"granted", "'plugin:app|version'", Json{{"fulfilled string", 10000}}},
      {"unknown and refused", "i % 2 ? 'no_such_command' : 'plugin:opener|open_path'",
       Json{{"rejected Command no_such_command not found", 5000},
            {"rejected Command plugin:opener|open_path not allowed by ACL", 5000}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Json result = app->eval(storm(c.name_of_i), 120s);
    ASSERT_EQ(result["ok"], true) << result;
    EXPECT_EQ(result["value"]["tally"], c.tally);
    // A figure, not a check: the window draws once the flood has passed. The web view hands the
    // messages over above the priority of GTK's redraw, so the program's loop cannot draw while it
    // delivers them, whatever is done with each.
    std::cout << c.what << ": " << result["value"]["ms"] << " ms, " << result["value"]["frames"]
              << " animation frames during the storm\n";
    EXPECT_TRUE(app->running());
  }
  // And a single call afterwards is answered as ever.
  EXPECT_EQ(app->value("return await quillmoor.invoke('show_window');"), nullptr);
}

}  // namespace
}  // namespace quillmoor::test
