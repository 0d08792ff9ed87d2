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

class WebProcessTest : public DesktopTest {
 protected:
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
    ASSERT_TRUE(app->kill_web_processes());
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
  ASSERT_TRUE(app->kill_web_processes());
  EXPECT_TRUE(error_shown(*app));
  EXPECT_EQ(app->value("return location.search;"), "?gave-up");
  // The sentinel: a request of the host page's own, after the page that gave up has loaded; a
  // load of the application that this page made would have reached the server before it.
  app->value("return fetch('/page2').then((r) => r.status);");
  const auto first = remote->wait_line(
      [](std::string_view line) {
        return line.starts_with("request GET / ") || line.starts_with("request GET /page2 ");
      },
      20s);
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->starts_with("request GET /page2 ")) << *first;

  // Try Again loads it.
  app->value("document.querySelector('.retry-btn').click();");
  EXPECT_TRUE(remote->wait_line("log load /", 20s));
  EXPECT_TRUE(frame_loaded(*app));
  EXPECT_EQ(app->command_counts(), Json::object());
}

}  // namespace
}  // namespace quillmoor::test
