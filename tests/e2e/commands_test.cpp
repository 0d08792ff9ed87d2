// The native commands, called from the host page through the page API, acting on the real window.

#include <signal.h>

#include "e2e_fixture.h"

namespace quillmoor::test {
namespace {

using namespace std::chrono_literals;

class CommandsTest : public DesktopTest {};

TEST_F(CommandsTest, MinimiseAndShowReachTheWindow) {
  auto app = start_app();
  ASSERT_TRUE(app);
  desktop->watch_requests();
  const ::Window window = app->window();
  EXPECT_EQ(app->value("return await quillmoor.invoke('minimize_app');"), nullptr);
  EXPECT_TRUE(eventually([&] { return desktop->wm_state(window) == WmState::iconic; }));
  EXPECT_EQ(desktop->requests(window, "WM_CHANGE_STATE"), 1);

  // Already minimised: the window manager is asked nothing, and the answer is still null. Showing
  // the window asks after it, so once that request is heard, one from the first would have been.
  EXPECT_EQ(app->value("return await quillmoor.invoke('minimize_app', {ignored: true});"), nullptr);
  EXPECT_EQ(app->value("return await quillmoor.invoke('show_window');"), nullptr);
  EXPECT_TRUE(eventually([&] { return desktop->requests(window, "_NET_ACTIVE_WINDOW") > 0; }));
  EXPECT_EQ(desktop->requests(window, "WM_CHANGE_STATE"), 1);
  EXPECT_TRUE(eventually([&] { return desktop->wm_state(window) == WmState::normal; }));
}

TEST_F(CommandsTest, StartDragMovesTheWindowWithTheMouse) {
  auto app = start_app();
  ASSERT_TRUE(app);
  // A press below the drag band, answered by a page listener of the test's own.
  app->value(
      "document.addEventListener('mousedown', (e) => {"
      "  if (e.clientY > 200) quillmoor.invoke('start_drag'); });");
  Rect before = desktop->frame_geometry(app->window());
  int x = before.x + 500, y = before.y + 300;
  drag(*app, x, y, 120, 70);
  EXPECT_TRUE(eventually(
      [&] {
        Rect after = desktop->frame_geometry(app->window());
        return after.x == before.x + 120 && after.y == before.y + 70;
      },
      5s))
      << "the window went from " << before.x << "," << before.y << " to "
      << desktop->frame_geometry(app->window()).x << "," << desktop->frame_geometry(app->window()).y
      << "; commands " << app->command_counts().dump();
}

TEST_F(CommandsTest, TwoCloseRequestsAreBothAnsweredAndCloseOnce) {
  auto app = start_app();
  ASSERT_TRUE(app);
  // The page goes with the window, so the answers are read from the program's own record.
  app->eval("quillmoor.invoke('close_app'); quillmoor.invoke('close_app');");
  auto status = app->wait_exit(15s);
  ASSERT_TRUE(status);
  EXPECT_EQ(*status, (ExitStatus{true, 0}));
  EXPECT_EQ(app->answers(),
            (std::vector<std::string>{"close_app\tok\tnull", "close_app\tok\tnull"}));
}

TEST_F(CommandsTest, RejectionsReachThePageAsStrings) {
  auto app = start_app();
  ASSERT_TRUE(app);
  struct Case {
    const char* call;
    const char* text;
  };
  const Case cases[] = {
      {"quillmoor.invoke('Close_app')", "Command Close_app not found"},
      {"quillmoor.invoke('close_app ')", "Command close_app  not found"},
      {"quillmoor.invoke('open_url', {})",
       "invalid args `url` for command `open_url`: command open_url missing required key url"},
      {"quillmoor.invoke('open_url', {url: null})",
       "invalid args `url` for command `open_url`: invalid type: null, expected a string"},
      {"quillmoor.invoke('open_url', {url: -5})",
       "invalid args `url` for command `open_url`: invalid type: integer `-5`, expected a string"},
      {"quillmoor.invoke('open_url', new Uint8Array([104, 116]))",
       "invalid args `url` for command `open_url`: command open_url expected a value for key url "
       "but the IPC call used a bytes payload"},
      {"quillmoor.invoke('plugin:window|show')", "Command plugin:window|show not allowed by ACL"},
      {"quillmoor.invoke('plugin:window|set_size', {width: 10, height: 10})",
       "Command plugin:window|set_size not allowed by ACL"},
      {"quillmoor.invoke('plugin:opener|open_path', {path: '/etc/passwd'})",
       "Command plugin:opener|open_path not allowed by ACL"},
  };
  for (const Case& c : cases) {
    Json answer = app->value(std::string("try { await ") + c.call +
                             "; return 'resolved'; } catch (e) { return [typeof e, e]; }");
    EXPECT_EQ(answer, Json::array({"string", c.text})) << c.call;
  }
  EXPECT_TRUE(app->opener_calls().empty());
}

TEST_F(CommandsTest, OpenUrlHandsTheUrlToTheOpenerAlone) {
  auto app = start_app();
  ASSERT_TRUE(app);
  EXPECT_EQ(app->value("return await quillmoor.invoke('open_url', "
                       "{url: 'https://example.org/a%20b?c=1#d', extra: 1});"),
            nullptr);
  // Answered once the opener has ended, so its record is already there.
  auto calls = app->opener_calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(
      calls[0],
      "argc=1\targ=https://example.org/a%20b?c=1#d\tfd0=/dev/null\tfd1=/dev/null\tfd2=/dev/null");

  for (const char* refused : {"file:///etc/passwd", "smb://host/share", "-a", "/usr/bin/xterm"}) {
    EXPECT_EQ(app->value(std::string("return await quillmoor.invoke('open_url', {url: '") +
                         refused + "'});"),
              nullptr)
        << refused;
  }
  EXPECT_EQ(app->opener_calls().size(), 1u);
}

TEST_F(CommandsTest, AHangingOpenerFreezesNothing) {
  AppOptions options;
  options.opener_mode = "hang";
  auto app = start_app(options);
  ASSERT_TRUE(app);
  app->value(
      "window.opened = false;"
      "quillmoor.invoke('open_url', {url: 'https://example.org/'})"
      "  .then(() => { window.opened = true; });");
  ASSERT_TRUE(eventually([&] { return app->opener_calls().size() == 1; }));

  // Other calls are answered and the window redraws while the opener runs.
  EXPECT_EQ(app->value("return await quillmoor.invoke('show_window');"), nullptr);
  Rect at = desktop->frame_geometry(app->window());
  app->value("document.getElementById('loader').style.background = 'rgb(200, 30, 40)';");
  EXPECT_TRUE(eventually(
      [&] {
        return desktop->pixel(at.x + 20, at.y + 580) == Rgb{200, 30, 40};
      },
      5s));
  EXPECT_EQ(app->value("return window.opened;"), false);
}

TEST_F(CommandsTest, AFrameFindsNoChannelToTheCommands) {
  ASSERT_TRUE(start_remote());
  auto app = start_app();
  ASSERT_TRUE(app);
  ASSERT_TRUE(frame_loaded(*app));

  // No page API in the frame, and no message channel of WebKit's in any document of the window.
  EXPECT_EQ(in_frame("return typeof window.quillmoor;"),
            (Json{{"ok", true}, {"value", "undefined"}}));
  EXPECT_EQ(in_frame("return typeof window.webkit;"), (Json{{"ok", true}, {"value", "undefined"}}));
  EXPECT_EQ(app->value("return typeof window.webkit;"), "undefined");
  EXPECT_TRUE(app->opener_calls().empty());
  EXPECT_TRUE(app->running());
  EXPECT_EQ(app->command_counts(), Json::object());
}

}  // namespace
}  // namespace quillmoor::test
