// Where the framed remote application's links and navigations lead: new windows and links that
// leave it go to the user's browser once, its own links stay in the frame, and nothing puts a
// foreign page in the window.

#include <algorithm>

#include "e2e_fixture.h"

namespace quillmoor::test {
namespace {

using namespace std::chrono_literals;

class NavigationTest : public DesktopTest {
 protected:
  // The program with the sample application's /links page in its frame.
  std::unique_ptr<AppProcess> start_on_links() {
    if (!start_remote()) return nullptr;
    auto app = start_app();
    if (!app || !frame_loaded(*app) || !frame_ready()) return nullptr;
    remote->drop_pending();
    in_frame("setTimeout(() => { location.href = '/links'; }, 0); return true;");
    if (!remote->wait_line("log load /links", 15s) || !frame_ready()) return nullptr;
    return app;
  }

  // A click with `button` (and Ctrl when asked) on the middle of element `id` in the frame,
  // which fills the window.
  void click_element(AppProcess& app, const std::string& id, int button = 1, bool ctrl = false) {
    Json at = in_frame("const r = document.getElementById('" + id +
                       "').getBoundingClientRect();"
                       "return [Math.round(r.x + r.width / 2), Math.round(r.y + r.height / 2)];");
    ASSERT_TRUE(at.value("ok", false)) << at.dump();
    Rect window = desktop->frame_geometry(app.window());
    std::vector<std::string> args{"mousemove", std::to_string(window.x + at["value"][0].get<int>()),
                                  std::to_string(window.y + at["value"][1].get<int>())};
    if (ctrl) args.insert(args.end(), {"keydown", "ctrl"});
    args.insert(args.end(), {"click", std::to_string(button)});
    if (ctrl) args.insert(args.end(), {"keyup", "ctrl"});
    desktop->xdotool(args);
  }

  Json frame_path() { return in_frame("return location.pathname;")["value"]; }

  // The window still holds the host page, and the host page still frames the application.
  void expect_host_page_kept(AppProcess& app) {
    EXPECT_EQ(app.value("return location.href;"), host_page_url());
    EXPECT_EQ(app.value("return document.getElementById('app-frame') !== null;"), true);
    EXPECT_TRUE(frame_ready());
    EXPECT_EQ(frame_path(), "/links");
  }
};

TEST_F(NavigationTest, NewWindowsAndLinksThatLeaveGoToTheBrowserOnceAndTheFrameStays) {
  auto app = start_on_links();
  ASSERT_TRUE(app) << (remote ? remote->lines().size() : 0);
  const std::string foreign = "https://localhost:" + std::to_string(remote->port()) + "/page2";

  struct Case {
    const char* what;
    const char* id;
    int button;
    bool ctrl;
    std::string url;
  } cases[] = {
      {"target=_blank", "blank-link", 1, false, "https://example.org/new-window"},
      {"middle click on an own link", "same-link", 2, false, remote->url("/page2")},
      {"Ctrl click on an own link", "same-link", 1, true, remote->url("/page2")},
      {"plain click on a link to another origin", "foreign-link", 1, false, foreign},
      {"target=_top to another origin", "top-link", 1, false, foreign + "?top"},
  };
  std::vector<std::string> expected;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    click_element(*app, c.id, c.button, c.ctrl);
    expected.push_back(c.url);
    EXPECT_TRUE(app->opened_eventually(expected.size(), 10s));
    EXPECT_EQ(app->opened_before_sentinel(), expected) << "once, and nothing else";
    expect_host_page_kept(*app);
  }

  // A plain click on a link within the application takes the frame there, and nowhere else.
  remote->drop_pending();
  click_element(*app, "same-link");
  EXPECT_TRUE(remote->wait_line("log load /page2", 15s));
  EXPECT_TRUE(frame_ready());
  EXPECT_EQ(frame_path(), "/page2");
  EXPECT_EQ(app->value("return location.href;"), host_page_url());
  EXPECT_EQ(app->opened_before_sentinel(), expected);
}

TEST_F(NavigationTest, AForeignTopLocationNeverBecomesTheWindowsPage) {
  auto app = start_on_links();
  ASSERT_TRUE(app);

  // Set by a script with no click, then from a click handler: dropped both times, and nothing
  // goes to the browser either.
  in_frame("top.location = window.foreignUrl + '?script'; return true;");
  EXPECT_EQ(app->opened_before_sentinel(), std::vector<std::string>{});
  expect_host_page_kept(*app);
  click_element(*app, "top-nav");
  EXPECT_EQ(app->opened_before_sentinel(), std::vector<std::string>{});
  expect_host_page_kept(*app);

  EXPECT_EQ(app->command_counts(), Json::object());
  // The host page's commands still work after it.
  in_frame("parent.postMessage('minimize', '*'); return true;");
  EXPECT_TRUE(eventually([&] { return desktop->wm_state(app->window()) == WmState::iconic; }));
}

TEST_F(NavigationTest, ASignInPopupOpensOverTheWindowAnswersItsOpenerAndCloses) {
  auto app = start_on_links();
  ASSERT_TRUE(app);
  remote->drop_pending();
  click_element(*app, "signin");

  // Titled by its site first, then by its page.
  const std::string title = "127.0.0.1:" + std::to_string(remote->port()) + " \u2014 Sign in";
  ASSERT_TRUE(eventually([&] { return desktop->windows_titled(title).size() == 1; }, 15s))
      << app->standard_error();
  const ::Window popup = desktop->windows_titled(title)[0];
  // A window of its own, with the page API and the bridge of neither window nor frame.
  auto reach = remote->wait_line("log signin ", 15s);
  ASSERT_TRUE(reach);
  EXPECT_EQ(*reach, "log signin api=undefined bridge=undefined opener=yes");
  // Its message reaches the remote application that opened it.
  EXPECT_TRUE(remote->wait_line(R"(log message {"type":"signed-in"})", 15s));

  // At the size asked for, decorated, over the middle of the main window.
  Rect main = desktop->frame_geometry(app->window());
  Rect at;
  EXPECT_TRUE(eventually(
      [&] {
        at = desktop->frame_geometry(popup);
        return at.width >= 500 && at.height >= 600;
      },
      5s))
      << at.width << "x" << at.height;
  EXPECT_LE(at.width, 540);
  // Its title bar is its own header bar, which names its site: the window manager draws none.
  EXPECT_TRUE(app->own_title_bar(title)) << app->windows().dump();
  EXPECT_NEAR(at.x + at.width / 2, main.x + main.width / 2, 40);
  EXPECT_NEAR(at.y + at.height / 2, main.y + main.height / 2, 60);

  // window.close() from the popup's page closes its window; the main window stays as it was.
  in_frame("window.signinPopup.postMessage('close', '*'); return true;");
  EXPECT_TRUE(eventually([&] { return desktop->windows_titled(title).empty(); }, 10s));
  EXPECT_EQ(in_frame("return window.signinPopup.closed;")["value"], true);
  EXPECT_TRUE(app->running());
  expect_host_page_kept(*app);
  EXPECT_TRUE(app->opener_calls().empty());
  EXPECT_EQ(app->command_counts(), Json::object());

  // A sized popup without an opener could not answer a sign-in: it goes where a plain new window
  // of its address would, which for the application's own is a window of the program.
  click_element(*app, "signin-noopener");
  EXPECT_EQ(remote->wait_line("log signin ", 15s).value_or("no report"),
            "log signin api=undefined bridge=undefined opener=no");
  EXPECT_TRUE(eventually([&] { return desktop->windows_titled(title).size() == 1; }, 15s));
  EXPECT_TRUE(app->opener_calls().empty());
  EXPECT_EQ(app->command_counts(), Json::object());
}

TEST_F(NavigationTest, AWindowOpenWithoutASizeGoesToTheBrowserAndOpensNoWindow) {
  auto app = start_on_links();
  ASSERT_TRUE(app);
  const size_t windows = desktop->managed_windows().size();

  // Without a click: nothing at all.
  in_frame("window.open('https://example.org/no-click'); return true;");
  EXPECT_EQ(app->opened_before_sentinel(), std::vector<std::string>{});

  click_element(*app, "open-plain");
  // The opening travels apart from the sentinel's page call: it is awaited itself first.
  EXPECT_TRUE(eventually(
      [&] {
        const auto urls = app->opened_urls();
        return std::ranges::find(urls, "https://example.org/plain-window") != urls.end();
      },
      10s));
  EXPECT_EQ(app->opened_before_sentinel(),
            std::vector<std::string>{"https://example.org/plain-window"});
  EXPECT_EQ(desktop->managed_windows().size(), windows);
  expect_host_page_kept(*app);
}

}  // namespace
}  // namespace quillmoor::test
