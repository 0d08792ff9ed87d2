// A kill at any moment: the program and its web processes ended with SIGKILL while the remote
// application is setting cookies; after a restart, every cookie that had reached the network
// side before the kill is still there. QUILLMOOR_E2E_KILL_ROUNDS sets the number of rounds (3
// here; the benchmark runs 20).

#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <vector>

#include "e2e_fixture.h"
#include "process_tree.h"

namespace quillmoor::test {
namespace {

using namespace std::chrono_literals;

class KillTest : public DesktopTest {};

int rounds() {
  const char* text = std::getenv("QUILLMOOR_E2E_KILL_ROUNDS");
  const int n = text ? std::atoi(text) : 0;
  return n > 0 ? n : 3;
}

// The cookies round<round>_1 to round<round>_5, as a request's cookie header would hold them.
std::vector<std::string> first_five(const std::string& name) {
  std::vector<std::string> cookies;
  for (int i = 1; i <= 5; ++i) cookies.push_back(name + std::to_string(i) + "=1");
  return cookies;
}

bool holds_all(std::string_view line, const std::vector<std::string>& cookies) {
  return std::ranges::all_of(
      cookies, [&](const std::string& c) { return line.find(c) != std::string_view::npos; });
}

TEST_F(KillTest, CookiesSetBeforeAKillSurviveARestart) {
  ASSERT_TRUE(start_remote());
  TempDir data;
  AppOptions options;
  options.data_home = data.file("data");
  // Forty starts in a row: the accessibility bus, whose socket every desktop of this user shares,
  // is left out, so that another test's desktop going away cannot fail a start here.
  options.env["GTK_A11Y"] = "none";
  const int total = rounds();
  int survived = 0;
  for (int round = 0; round < total; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    auto app = start_app(options);
    ASSERT_TRUE(app);
    ASSERT_TRUE(frame_loaded(*app)) << app->standard_error();
    ASSERT_TRUE(frame_ready());
    const std::string name = "round" + std::to_string(round) + "_";
    // A cookie every 20 ms, set by the server as a login's steps do; the request after each set
    // carries the cookies so far back to the server.
    in_frame(
        "let i = 0; setInterval(async () => { i += 1;"
        " await fetch('/cookie?" +
        name +
        "' + i + '=1', {credentials: 'include'});"
        " fetch('/page2?c=' + i, {credentials: 'include'}); }, 20); return true;");
    // Once a request has carried all of the first five back, they are on the network side
    // (the sets overlap, so the fifth alone would not say so): kill everything.
    const auto cookies = first_five(name);
    ASSERT_TRUE(remote->wait_line(
        [&](std::string_view line) {
          return line.starts_with("request GET /page2 cookie=") && holds_all(line, cookies);
        },
        20s))
        << [&] {
             std::string lines;
             const auto all = remote->lines();
             for (std::size_t i = all.size() > 8 ? all.size() - 8 : 0; i < all.size(); ++i) {
               lines += all[i] + "\n";
             }
             return lines;
           }();
    auto processes = descendants(app->pid());
    processes.push_back(app->pid());
    for (pid_t pid : processes) ::kill(pid, SIGKILL);
    ASSERT_TRUE(app->wait_exit(15s));
    ASSERT_TRUE(eventually([&] { return std::ranges::none_of(processes, alive); }, 10s));
    remote->drop_pending();

    auto again = start_app(options);
    ASSERT_TRUE(again);
    ASSERT_TRUE(frame_loaded(*again)) << again->standard_error();
    auto line = remote->wait_line("request GET / cookie=", 20s);
    ASSERT_TRUE(line);
    const bool all = holds_all(*line, cookies);
    EXPECT_TRUE(all) << *line;
    survived += all ? 1 : 0;
    again->value("quillmoor.invoke('close_app');");
    ASSERT_TRUE(again->wait_exit(15s));
    remote->drop_pending();
  }
  std::cout << "cookies survived the kill in " << survived << " of " << total << " rounds\n";
  RecordProperty("survived", survived);
  EXPECT_EQ(survived, total);
}

}  // namespace
}  // namespace quillmoor::test
