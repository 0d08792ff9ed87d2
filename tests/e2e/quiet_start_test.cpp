// A start by the autostart entry (`--autostart`): the window starts hidden to the tray where a
// tray host is there, minimised where none is, never takes the focus, and the remote application
// loads behind it. The user's own start brings it up as ever.

#include "tray_fixture.h"

namespace quillmoor::test {
namespace {

class QuietStartTest : public TrayTest {
 protected:
  // Starts the program as the autostart entry does, and waits for the application to have loaded
  // in its frame: by then the window has long been made and shown as it was going to be.
  std::unique_ptr<AppProcess> start_at_login() {
    AppOptions options;
    options.arguments = {"--autostart"};
    auto app = AppProcess::start(*desktop, options);
    if (!app) return nullptr;
    EXPECT_TRUE(frame_loaded(*app)) << app->standard_error();
    EXPECT_TRUE(frame_ready());
    return app;
  }

  // Starts the program again with `arguments`, and waits until it has handed them over and ended.
  void start_again(const std::vector<std::string>& arguments) {
    AppOptions options;
    options.arguments = arguments;
    auto again = AppProcess::start(*desktop, options);
    ASSERT_TRUE(again);
    auto status = again->wait_exit(20s);
    ASSERT_TRUE(status) << "the second start did not end";
    EXPECT_EQ(*status, (ExitStatus{true, 0})) << again->standard_error();
  }
};

TEST_F(QuietStartTest, WithATrayTheWindowStartsHiddenAndTheTrayShowsIt) {
  ASSERT_TRUE(start_host(true, false));
  ASSERT_TRUE(start_remote());
  auto app = start_at_login();
  ASSERT_TRUE(app);
  ASSERT_TRUE(eventually([&] { return !logged("registered").empty(); })) << read_file(log);
  EXPECT_TRUE(desktop->windows_titled("Quillmoor").empty());
  EXPECT_EQ(app->value("return document.visibilityState;"), "hidden");
  EXPECT_EQ(menu_of(*app), "Show Quillmoor\nStart at login\tcheck=0\nQuit\n");

  // The session's autostart again, while it runs: it stays where it is (the second start has
  // ended, so the first has heard it).
  start_again({"--autostart"});
  EXPECT_TRUE(desktop->windows_titled("Quillmoor").empty());

  ASSERT_TRUE(as_host({"click", item_name(*app), kMainItem, "Show Quillmoor"}));
  ASSERT_TRUE(app->wait_for_window()) << app->standard_error();
  EXPECT_TRUE(app->page_eventually("document.hasFocus()"));
  // The application loaded while hidden and shows at once, without the loader.
  EXPECT_EQ(app->value("return document.getElementById('loader') === null;"), true);
}

TEST_F(QuietStartTest, WithoutATrayTheWindowStartsMinimisedWithoutTheFocus) {
  // A dock but no tray: the program is on a session bus, and nothing would show a tray icon.
  ASSERT_TRUE(start_host(false, true));
  ASSERT_TRUE(start_remote());
  auto app = start_at_login();
  ASSERT_TRUE(app);
  std::vector<::Window> windows;
  ASSERT_TRUE(eventually([&] {
    windows = desktop->windows_titled("Quillmoor");
    return windows.size() == 1 && desktop->wm_state(windows[0]) == WmState::iconic;
  })) << app->standard_error();
  // Asked after the window manager has made it iconic, which it does as it handles the map.
  EXPECT_EQ(app->value("return document.hasFocus();"), false);

  // The user's own start brings it up, in front.
  start_again({});
  ASSERT_TRUE(app->wait_for_window()) << app->standard_error();
  EXPECT_TRUE(app->page_eventually("document.hasFocus()"));
}

}  // namespace
}  // namespace quillmoor::test
