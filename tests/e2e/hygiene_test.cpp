// What many calls and windows leave behind: after a hundred open_url calls, each answered (once
// its opener has ended, or at once when the opener's bound refuses it), and after twenty popups, no
// child is left unreaped, no file descriptor and no window is left open.

#include "e2e_fixture.h"
#include "process_tree.h"

namespace quillmoor::test {
namespace {

using namespace std::chrono_literals;

class HygieneTest : public DesktopTest {};

TEST_F(HygieneTest, AHundredOpenUrlCallsLeaveNoZombieAndNoDescriptor) {
  auto app = start_app();
  ASSERT_TRUE(app);
  // Ten at a time; each answer comes once its opener has ended and been reaped.
  const std::string batch =
      "const calls = [];"
      "for (let i = 0; i < 10; i += 1)"
      "  calls.push(quillmoor.invoke('open_url', {url: 'https://example.org/' + i}));"
      "return (await Promise.all(calls)).every((v) => v === null);";
  // The first batch sets up what stays for the run (the child watch's machinery and the like).
  ASSERT_EQ(app->value(batch), true);
  const int fds = open_fds(app->pid());
  ASSERT_GT(fds, 0);

  for (int i = 0; i < 10; ++i) ASSERT_EQ(app->value(batch), true) << "batch " << i;
  EXPECT_TRUE(zombie_children(app->pid()).empty());
  EXPECT_LE(open_fds(app->pid()), fds);
  // The bound lets four run at once and ten in a row, then one a second.
  EXPECT_GE(app->opener_calls().size(), 10u);
  EXPECT_LT(app->opener_calls().size(), 110u);
}

// Twenty sign-in popups opened from the remote application and closed again, by their page or by
// the user, leave no window, no web view, no process and no descriptor behind.
TEST_F(HygieneTest, TwentyPopupsOpenedAndClosedLeaveNothingBehind) {
  auto app = start_on_links_page();
  ASSERT_TRUE(app);
  const Json at = in_frame(
      "const r = document.getElementById('signin').getBoundingClientRect();"
      "return [Math.round(r.x + r.width / 2), Math.round(r.y + r.height / 2)];");
  ASSERT_TRUE(at.value("ok", false)) << at.dump();

  // Closed by its own page, or by the user through the window manager.
  const std::string title = "127.0.0.1:" + std::to_string(remote->port()) + " \u2014 Sign in";
  auto popup_round = [&](bool by_user) {
    const Rect window = desktop->frame_geometry(app->window());
    desktop->xdotool({"mousemove", std::to_string(window.x + at["value"][0].get<int>()),
                      std::to_string(window.y + at["value"][1].get<int>()), "click", "1"});
    if (!eventually([&] { return desktop->windows_titled(title).size() == 1; }, 15s)) {
      return false;
    }
    if (by_user) {
      desktop->close_via_window_manager(desktop->windows_titled(title).front());
    } else {
      in_frame("window.signinPopup.postMessage('close', '*'); return true;");
    }
    return eventually([&] { return desktop->windows_titled(title).empty(); }, 10s) &&
           eventually(
               [&] { return in_frame("return window.signinPopup.closed;")["value"] == true; }, 10s);
  };
  // The first popup sets up what stays for the run.
  ASSERT_TRUE(popup_round(false)) << app->standard_error();
  const int fds = open_fds(app->pid());
  const std::size_t processes = descendants(app->pid()).size();

  for (int i = 0; i < 19; ++i) ASSERT_TRUE(popup_round(i % 2 == 0)) << "popup " << i + 2;
  EXPECT_TRUE(zombie_children(app->pid()).empty());
  EXPECT_LE(open_fds(app->pid()), fds);
  EXPECT_TRUE(eventually([&] { return descendants(app->pid()).size() <= processes; }, 10s));
  EXPECT_EQ(desktop->managed_windows().size(), 1u);
  // Each popup's web view was finalised, not only hidden with its window.
  EXPECT_TRUE(eventually([&] { return app->popup_views()["alive"] == 0; }, 10s))
      << app->popup_views().dump();
  EXPECT_EQ(app->popup_views()["made"], 20);
  EXPECT_TRUE(app->running());
}

}  // namespace
}  // namespace quillmoor::test
