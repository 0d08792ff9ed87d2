// The bridge script that start-up puts into the host page: its page functions, its drag band
// and its frame messages, each carried to the native side once.

#include "e2e_fixture.h"

namespace quillmoor::test {
namespace {

using namespace std::chrono_literals;

class BridgeTest : public DesktopTest {
 protected:
  int count(AppProcess& app, const char* command) { return app.command_counts().value(command, 0); }

  // A click below the drag band, which the test's listener turns into show_window call number
  // `nth`; it waits until that call has arrived.
  void sentinel_press(AppProcess& app, int nth) {
    const Rect at = desktop->frame_geometry(app.window());
    desktop->xdotool(
        {"mousemove", std::to_string(at.x + 500), std::to_string(at.y + 300), "click", "1"});
    EXPECT_TRUE(eventually([&] { return count(app, "show_window") == nth; }));
  }
};

TEST_F(BridgeTest, PageFunctionsReachTheirCommands) {
  auto app = start_app();
  ASSERT_TRUE(app);
  ASSERT_TRUE(app->page_eventually("typeof window.openUrl === 'function'"));
  EXPECT_EQ(app->value("return [typeof closeApp, typeof minimizeApp, typeof startDrag,"
                       "        typeof openUrl];"),
            Json::array({"function", "function", "function", "function"}));

  // Each returns nothing: not the command call's promise.
  EXPECT_EQ(app->value("return String(minimizeApp());"), "undefined");
  EXPECT_TRUE(eventually([&] { return desktop->wm_state(app->window()) == WmState::iconic; }));
  app->value("return await quillmoor.invoke('show_window');");

  EXPECT_EQ(app->value("return String(openUrl('https://example.org/from-page'));"), "undefined");
  EXPECT_TRUE(eventually([&] { return app->opener_calls().size() == 1; }));
  EXPECT_NE(app->opener_calls()[0].find("\targ=https://example.org/from-page\t"),
            std::string::npos);
  // Without a URL the command refuses, and nothing opens.
  app->value("openUrl(); openUrl(42);");
  EXPECT_TRUE(eventually([&] { return count(*app, "open_url") == 3; }));

  app->value("startDrag();");
  EXPECT_TRUE(eventually([&] { return count(*app, "start_drag") == 1; }));

  app->value("closeApp();");
  auto status = app->wait_exit(15s);
  ASSERT_TRUE(status);
  EXPECT_EQ(*status, (ExitStatus{true, 0}));
  EXPECT_EQ(app->opener_calls().size(), 1u);
}

TEST_F(BridgeTest, PressesInTheTopFortyPixelsStartOneDrag) {
  ASSERT_TRUE(start_remote());
  ASSERT_TRUE(remote->set_mode("hold"));  // the loader stays, under the left 60 px of the band
  auto app = start_app();
  ASSERT_TRUE(app);
  ASSERT_TRUE(app->page_eventually("typeof window.startDrag === 'function'"));

  // clientY 40 is in the band: the window follows the mouse.
  Rect before = desktop->frame_geometry(app->window());
  drag(*app, before.x + 30, before.y + 40, 100, 60);
  EXPECT_TRUE(eventually(
      [&] {
        Rect after = desktop->frame_geometry(app->window());
        return after.x == before.x + 100 && after.y == before.y + 60;
      },
      5s));
  EXPECT_EQ(count(*app, "start_drag"), 1);

  // clientY 41 is not. A press lower down, turned into a call by a listener of the test's own,
  // comes after it through the same page and channel: once it has arrived, so would a drag.
  app->value(
      "document.addEventListener('mousedown', (e) => {"
      "  if (e.clientY > 200) quillmoor.invoke('show_window'); });");
  Rect at = desktop->frame_geometry(app->window());
  desktop->xdotool({"mousemove", std::to_string(at.x + 30), std::to_string(at.y + 41), "mousedown",
                    "1", "sleep", "0.5", "mouseup", "1"});
  sentinel_press(*app, 1);
  EXPECT_EQ(count(*app, "start_drag"), 1);

  // Any button counts.
  at = desktop->frame_geometry(app->window());
  drag(*app, at.x + 30, at.y + 10, 0, 0, 3);
  EXPECT_EQ(count(*app, "start_drag"), 2);

  // On the host page's own strip both listeners see the press; it starts one drag.
  drag(*app, at.x + 400, at.y + 20, 0, 0);
  sentinel_press(*app, 2);
  EXPECT_EQ(count(*app, "start_drag"), 3);
}

TEST_F(BridgeTest, EachFrameMessageReachesItsCommandOnce) {
  ASSERT_TRUE(start_remote());
  auto app = start_app();
  ASSERT_TRUE(app);
  ASSERT_TRUE(frame_loaded(*app));
  ASSERT_TRUE(app->page_eventually("typeof window.openUrl === 'function'"));

  in_frame(
      "parent.postMessage({type: 'openUrl', url: 'https://example.org/once'}, '*');"
      "return true;");
  EXPECT_TRUE(eventually([&] { return app->opener_calls().size() == 1; }));
  // Without a url, or with a number: the command refuses, nothing opens.
  in_frame(
      "parent.postMessage({type: 'openUrl'}, '*');"
      "parent.postMessage({type: 'openUrl', url: 7}, '*');"
      "parent.postMessage('minimize', '*');"
      "return true;");
  EXPECT_TRUE(eventually([&] { return desktop->wm_state(app->window()) == WmState::iconic; }));
  // A second copy of any of them would reach the native side before a message sent after them.
  in_frame("parent.postMessage('minimize', '*'); return true;");
  EXPECT_TRUE(eventually([&] { return count(*app, "minimize_app") == 2; }));
  EXPECT_EQ(app->opener_calls().size(), 1u);
  EXPECT_EQ(app->command_counts(), (Json{{"open_url", 3}, {"minimize_app", 2}}));
}

TEST_F(BridgeTest, AfterAReloadTheBridgeIsGoneAndMessagesStillArriveOnce) {
  ASSERT_TRUE(start_remote());
  auto app = start_app();
  ASSERT_TRUE(app);
  ASSERT_TRUE(frame_loaded(*app));
  ASSERT_TRUE(app->page_eventually("typeof window.openUrl === 'function'"));

  // The host page's document is replaced (a web view does not reload a page it was handed rather
  // than fetched, so the way is its web process's death).
  ASSERT_TRUE(app->kill_web_processes());
  ASSERT_TRUE(app->page_eventually(
      "document.readyState === 'complete' && document.getElementById('loader') === null &&"
      " typeof window.openUrl === 'undefined'",
      20s));
  EXPECT_EQ(app->value("return [typeof closeApp, typeof minimizeApp, typeof startDrag];"),
            Json::array({"undefined", "undefined", "undefined"}));
  ASSERT_TRUE(frame_ready());

  in_frame(
      "parent.postMessage({type: 'openUrl', url: 'https://example.org/after'}, '*');"
      "parent.postMessage('minimize', '*');"
      "return true;");
  EXPECT_TRUE(eventually([&] { return desktop->wm_state(app->window()) == WmState::iconic; }));
  EXPECT_TRUE(eventually([&] { return app->opener_calls().size() == 1; }));
  in_frame("parent.postMessage('minimize', '*'); return true;");
  EXPECT_TRUE(eventually([&] { return count(*app, "minimize_app") == 2; }));
  EXPECT_EQ(app->opener_calls().size(), 1u);
  EXPECT_EQ(app->command_counts(), (Json{{"open_url", 1}, {"minimize_app", 2}}));
}

}  // namespace
}  // namespace quillmoor::test
