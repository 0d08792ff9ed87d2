// A click never overtakes the keys typed before it: a user who types into a form field of the
// application and clicks Save at once saves all that was typed, whatever GTK and WebKit draw
// with, on an idle machine and on a busy one.

#include <sched.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e_fixture.h"
#include "process_tree.h"

namespace quillmoor::test {
namespace {

using namespace std::chrono_literals;

// Forty keys, a form's worth of typing.
constexpr std::string_view kTyped = "editors-from-quillmoor-typed-then-saved1";

// Busy loops on two processors, which the program, every thread of it and of its web processes,
// is kept to: each of its threads gets about half a processor, as on a machine doing other work.
class BusyProcessors {
 public:
  explicit BusyProcessors(pid_t program) {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return;
    cpu_set_t two;
    CPU_ZERO(&two);
    int taken = 0;
    for (int cpu = CPU_SETSIZE - 1; cpu >= 0 && taken < 2; --cpu) {
      if (CPU_ISSET(cpu, &allowed)) {
        CPU_SET(cpu, &two);
        ++taken;
      }
    }
    std::vector<pid_t> processes = descendants(program);
    processes.push_back(program);
    for (pid_t pid : processes) {
      std::error_code error;
      const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
      for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
        sched_setaffinity(std::stoi(task.path().filename().string()), sizeof two, &two);
      }
    }
    for (int i = 0; i < taken; ++i) {
      auto loop = ChildProcess::start({"sh", "-c", "while :; do :; done"}, {});
      if (!loop) continue;
      sched_setaffinity(loop->pid(), sizeof two, &two);
      loops_.push_back(std::move(*loop));
    }
  }
  bool busy() const { return loops_.size() == 2; }

 private:
  std::vector<ChildProcess> loops_;  // ended with this
};

struct Case {
  const char* renderer;      // GSK_RENDERER
  const char* acceleration;  // SHELL_WEB_ACCELERATION
  bool loaded;
};

std::string case_name(const ::testing::TestParamInfo<Case>& info) {
  return std::string(info.param.renderer) + "_" + info.param.acceleration + "_" +
         (info.param.loaded ? "loaded" : "idle");
}

class ClickAfterKeysTest : public DesktopTest, public ::testing::WithParamInterface<Case> {};

TEST_P(ClickAfterKeysTest, SaveClickedAtOnceFindsEveryKeyTypedBeforeIt) {
  const Case c = GetParam();
  ASSERT_TRUE(start_remote());
  AppOptions options;
  options.env = {{"GSK_RENDERER", c.renderer}, {"SHELL_WEB_ACCELERATION", c.acceleration}};
  auto app = start_app(std::move(options));
  ASSERT_TRUE(app);
  ASSERT_TRUE(frame_loaded(*app));
  ASSERT_TRUE(frame_ready());
  remote->drop_pending();
  in_frame("setTimeout(() => { location.href = '/typing/form'; }, 0); return true;");
  ASSERT_TRUE(remote->wait_line("log typing ready", 15s));
  ASSERT_TRUE(frame_ready());

  const Json save = in_frame(
      "const r = document.getElementById('save').getBoundingClientRect();"
      "return [Math.round(r.x + r.width / 2), Math.round(r.y + r.height / 2)];");
  ASSERT_TRUE(save["value"].is_array()) << save;
  const Rect at = desktop->frame_geometry(app->window());
  const std::string x = std::to_string(at.x + save["value"][0].get<int>());
  const std::string y = std::to_string(at.y + save["value"][1].get<int>());

  std::optional<BusyProcessors> load;
  if (c.loaded) {
    load.emplace(app->pid());
    ASSERT_TRUE(load->busy());
  }
  constexpr int kRounds = 3;
  int whole = 0;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    ASSERT_EQ(in_frame("const name = document.getElementById('name');"
                       "name.value = ''; name.focus(); return true;")["ok"],
              true);
    desktop->xdotool({"windowactivate", "--sync", std::to_string(app->window())});
    desktop->xdotool({"mousemove", x, y});
    remote->drop_pending();
    // A user's fast typing, and the click as soon as the last key is up (xdotool's start, a few
    // milliseconds: `type` takes every word after it as text).
    desktop->xdotool({"type", "--delay", "20", std::string(kTyped)});
    desktop->xdotool({"click", "1"});
    const auto pressed = remote->wait_line("log typing pressed", 20s);
    const auto clicked = remote->wait_line("log typing clicked", 20s);
    ASSERT_TRUE(pressed && clicked);
    const std::string expected_press = "log typing pressed " + std::string(kTyped);
    const std::string expected_click = "log typing clicked " + std::string(kTyped);
    EXPECT_EQ(*pressed, expected_press);
    EXPECT_EQ(*clicked, expected_click);
    if (*pressed == expected_press) ++whole;
    // Keys that came late are all in before the next round empties the field.
    EXPECT_TRUE(eventually([&] {
      return in_frame("return document.getElementById('name').value;")["value"] == kTyped;
    }));
  }
  std::printf("%s: the whole text at the click in %d of %d rounds\n", case_name({c, 0}).c_str(),
              whole, kRounds);
}

INSTANTIATE_TEST_SUITE_P(EachRenderer, ClickAfterKeysTest,
                         ::testing::Values(Case{"cairo", "never", false},
                                           Case{"cairo", "always", false},
                                           Case{"gl", "never", false}, Case{"gl", "always", false},
                                           Case{"cairo", "never", true},
                                           Case{"cairo", "always", true}, Case{"gl", "never", true},
                                           Case{"gl", "always", true}),
                         case_name);

}  // namespace
}  // namespace quillmoor::test
