// A web process that dies brings the remote application back by itself, until it has died three
// times within a minute: then the host page shows its failure screen.

#include <dirent.h>
#include <signal.h>

#include <fstream>
#include <set>

#include "e2e_fixture.h"

namespace quillmoor::test {
namespace {

using namespace std::chrono_literals;

// The parent of `pid`, from /proc; 0 when it is gone.
pid_t parent_of(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  auto close = text.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream rest(text.substr(close + 2));
  char state = 0;
  pid_t parent = 0;
  rest >> state >> parent;
  return parent;
}

std::string name_of(pid_t pid) {
  std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  std::getline(comm, name);
  return name;
}

// The web processes the program under test started (at any depth: a sandbox may sit between).
std::vector<pid_t> web_processes_of(pid_t program) {
  std::vector<pid_t> found;
  DIR* proc = opendir("/proc");
  if (!proc) return found;
  while (dirent* entry = readdir(proc)) {
    const pid_t pid = std::atoi(entry->d_name);
    if (pid <= 0 || !name_of(pid).starts_with("WebKitWebProces")) continue;
    for (pid_t up = parent_of(pid); up > 1; up = parent_of(up)) {
      if (up == program) {
        found.push_back(pid);
        break;
      }
    }
  }
  closedir(proc);
  return found;
}

class WebProcessTest : public DesktopTest {
 protected:
  // Kills the program's web processes and waits until they are gone.
  bool kill_web_processes(AppProcess& app) {
    auto pids = web_processes_of(app.pid());
    if (pids.empty()) return false;
    for (pid_t pid : pids) ::kill(pid, SIGKILL);
    return eventually([&] {
      for (pid_t pid : web_processes_of(app.pid())) {
        if (std::find(pids.begin(), pids.end(), pid) != pids.end()) return false;
      }
      return true;
    });
  }

  bool error_shown(AppProcess& app) {
    return app.page_eventually(
        "document.getElementById('error') !== null &&"
        " getComputedStyle(document.getElementById('error')).display === 'flex'",
        20s);
  }
};

TEST_F(WebProcessTest, AKilledWebProcessBringsTheApplicationBackUntilTheThirdDeathInAMinute) {
  ASSERT_TRUE(start_remote());
  auto app = start_app();
  ASSERT_TRUE(app);
  ASSERT_TRUE(frame_loaded(*app));
  ASSERT_TRUE(remote->wait_line("log load / visits=1"));

  for (int death = 1; death <= 2; ++death) {
    SCOPED_TRACE("death " + std::to_string(death));
    remote->drop_pending();
    ASSERT_TRUE(kill_web_processes(*app));
    // The host page again, on the same origin, and in it the remote application with the
    // storage it had, without a restart.
    EXPECT_TRUE(remote->wait_line("log load / visits=" + std::to_string(death + 1), 20s));
    EXPECT_TRUE(frame_loaded(*app));
    EXPECT_EQ(app->value("return location.href;"), host_page_url());
    EXPECT_TRUE(frame_ready());
    EXPECT_TRUE(app->running());
  }

  // The third: the failure screen, and the remote application is not loaded again.
  remote->drop_pending();
  ASSERT_TRUE(kill_web_processes(*app));
  EXPECT_TRUE(error_shown(*app));
  EXPECT_EQ(app->value("return location.search;"), "?gave-up");
  EXPECT_FALSE(remote->wait_line("request GET / ", 2s));

  // Try Again loads it.
  app->value("document.querySelector('.retry-btn').click();");
  EXPECT_TRUE(remote->wait_line("log load /", 20s));
  EXPECT_TRUE(frame_loaded(*app));
  EXPECT_EQ(app->command_counts(), Json::object());
}

}  // namespace
}  // namespace quillmoor::test
