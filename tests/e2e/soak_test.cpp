// Not a test: the memory benchmark of page calls, run by bench/soak.sh (disabled here, so that
// ctest leaves it out). Prints the resident memory of the program and of its web processes
// before and after a storm of 10,000 pipelined calls, then every 10,000 of 100,000 sequential
// ones.

#include <iostream>

#include "e2e_fixture.h"
#include "process_tree.h"

namespace quillmoor::test {
namespace {

using namespace std::chrono_literals;

class SoakBench : public DesktopTest {
 protected:
  void sample(AppProcess& app, const std::string& when) {
    long tree = 0;
    for (pid_t pid : descendants(app.pid())) tree += std::max(0L, resident_kib(pid));
    std::cout << when << "\tprogram_kib=" << resident_kib(app.pid()) << "\tweb_kib=" << tree
              << std::endl;
  }
};

TEST_F(SoakBench, DISABLED_ResidentMemoryUnderCalls) {
  ASSERT_TRUE(start_remote());
  ASSERT_TRUE(remote->set_mode("hold"));
  auto app = start_app();
  ASSERT_TRUE(app);
  // Let start-up settle, then take the first figure.
  app->value("for (let i = 0; i < 1000; i += 1) await quillmoor.invoke('plugin:app|version');");
  sample(*app, "before_storm");
  for (int round = 0; round < 3; ++round) {
    ASSERT_EQ(app->eval("const calls = [];"
                        "for (let i = 0; i < 10000; i += 1)"
                        "  calls.push(quillmoor.invoke('plugin:app|version'));"
                        "await Promise.allSettled(calls); return true;",
                        120s)["ok"],
              true);
    sample(*app, "after_storm_" + std::to_string(round + 1));
  }
  for (int done = 0; done < 100000; done += 10000) {
    ASSERT_EQ(app->eval("for (let i = 0; i < 10000; i += 1)"
                        "  await quillmoor.invoke('plugin:app|version');"
                        "return true;",
                        300s)["ok"],
              true);
    sample(*app, "sequential_" + std::to_string(done + 10000));
  }
}

}  // namespace
}  // namespace quillmoor::test
