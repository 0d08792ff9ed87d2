// Web notifications of the framed remote application on a real notification daemon, and the
// click on one that brings the window back.

#include "e2e_fixture.h"
#include "notification_daemon.h"

namespace quillmoor::test {
namespace {

using namespace std::chrono_literals;

class NotificationTest : public DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    daemon = NotificationDaemon::start(*desktop);
    ASSERT_TRUE(daemon) << "no notification daemon";
    ASSERT_TRUE(start_remote());
    app = start_app();
    ASSERT_TRUE(app);
    ASSERT_TRUE(frame_loaded(*app));
    ASSERT_TRUE(frame_ready());
  }

  std::unique_ptr<NotificationDaemon> daemon;
  std::unique_ptr<AppProcess> app;
};

TEST_F(NotificationTest, OneFromTheRemoteApplicationShowsAndItsClickRaisesTheWindow) {
  EXPECT_EQ(in_frame("return Notification.permission;")["value"], "granted");
  ASSERT_EQ(in_frame("window.clicks = 0;"
                     "const n = new Notification('Meeting at ten', {body: 'Room 4, bring notes'});"
                     "n.onclick = () => { window.clicks += 1; };"
                     "return true;")["ok"],
            true);
  ASSERT_TRUE(eventually([&] { return daemon->displayed() == 1; }, 10s))
      << app->standard_error() << daemon->log();

  // Away from view, then a click on the notification.
  app->value("quillmoor.invoke('minimize_app');");
  ASSERT_TRUE(eventually([&] { return desktop->wm_state(app->window()) == WmState::iconic; }));
  ASSERT_TRUE(daemon->click_first());
  EXPECT_TRUE(eventually([&] { return desktop->wm_state(app->window()) == WmState::normal; }))
      << app->standard_error();
  EXPECT_TRUE(eventually([&] { return in_frame("return window.clicks;")["value"] == 1; }, 5s));

  auto history = daemon->close_all_and_read_history();
  ASSERT_EQ(history.size(), 1u);
  EXPECT_EQ(history[0].summary, "Meeting at ten");
  EXPECT_EQ(history[0].body, "Room 4, bring notes");
}

TEST_F(NotificationTest, AnotherOriginIsRefusedAndShowsNothing) {
  // A frame of another origin inside the remote application.
  EXPECT_EQ(in_widget("return await Notification.requestPermission();")["value"], "denied");
  EXPECT_NE(in_widget("return Notification.permission;")["value"], "granted");
  EXPECT_EQ(in_widget("try { new Notification('from a widget'); } catch (e) {} return true;")["ok"],
            true);
  EXPECT_EQ(in_frame("return Notification.permission;")["value"], "granted");
  // One from the remote application afterwards shows alone: nothing of the other came first.
  ASSERT_EQ(in_frame("new Notification('from the remote application'); return true;")["ok"], true);
  ASSERT_TRUE(eventually([&] { return daemon->displayed() >= 1; }, 10s)) << app->standard_error();
  // A second one comes after anything the first could have brought along.
  ASSERT_EQ(in_frame("new Notification('the last'); return true;")["ok"], true);
  ASSERT_TRUE(eventually([&] { return daemon->displayed() >= 2; }, 10s)) << app->standard_error();
  auto history = daemon->close_all_and_read_history();
  ASSERT_EQ(history.size(), 2u);
  EXPECT_EQ(history[0].summary, "from the remote application");
  EXPECT_EQ(history[1].summary, "the last");
}

}  // namespace
}  // namespace quillmoor::test
