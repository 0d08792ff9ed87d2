// The application's own new windows: a target="_blank" link, window.open(url) and
// window.open('') whose location comes a moment later open a window of the program on the
// application's session (signed in, as the user's browser is not), headed by the site and without
// the page API; other sites' still go to the browser, and a window.open('') that is given no
// address closes by itself. The sample server's second origin, https://localhost, is the other
// site.

#include "e2e_fixture.h"

namespace quillmoor::test {
namespace {

using namespace std::chrono_literals;

class OwnWindowsTest : public DesktopTest {
 protected:
  // The application signed in through its own /signed-in (which sets the sign-in cookie in its
  // frame, first party), then on its page of new windows. Nothing when any step fails.
  std::unique_ptr<AppProcess> start_signed_in_opener() {
    if (!start_remote()) return nullptr;
    auto app = start_app();
    if (!app || !frame_loaded(*app) || !frame_ready()) return nullptr;
    // /signed-in sets the cookie and sends the frame back to /.
    const struct {
      const char* go;
      const char* loaded;
    } steps[] = {{"/signed-in", "log load / "}, {"/own/opener", "log load /own/opener"}};
    for (const auto& step : steps) {
      remote->drop_pending();
      in_frame(std::string("setTimeout(() => { location.href = '") + step.go +
               "'; }, 0); return true;");
      if (!remote->wait_line(step.loaded, 15s) || !frame_ready()) {
        ADD_FAILURE() << "the frame did not get to " << step.go;
        return nullptr;
      }
    }
    return app;
  }

  // A real click of `button` on the middle of element `id` of the framed application.
  void click(AppProcess& app, const std::string& id, int button = 1) {
    const Json at = in_frame("const r = document.getElementById('" + id +
                             "').getBoundingClientRect();"
                             "return [Math.round(r.x + r.width / 2), Math.round(r.y + r.height "
                             "/ 2)];");
    ASSERT_EQ(at["ok"], true) << at.dump();
    const Rect main = desktop->frame_geometry(app.window());
    desktop->xdotool({"mousemove", std::to_string(main.x + at["value"][0].get<int>()),
                      std::to_string(main.y + at["value"][1].get<int>()), "click",
                      std::to_string(button)});
  }

  // What the page /own/page?via=`via` reported from wherever it opened.
  Json own_page_report(const std::string& via) {
    const std::string prefix = "log own-window ";
    auto line = remote->wait_line(
        [&](std::string_view l) {
          return l.starts_with(prefix) &&
                 l.find("\"via\":\"" + via + "\"") != std::string_view::npos;
        },
        20s);
    if (!line) return Json("no report from " + via);
    return Json::parse(line->substr(prefix.size()), nullptr, false);
  }

  std::string site() const { return "127.0.0.1:" + std::to_string(remote->port()); }

  // /own/page?via=`via` opened in a window of the program: its request carried the
  // application's sign-in, its page has no way to the native side, and the window is decorated
  // and names the site in its header and its title. The user then closes it, as any window.
  void expect_own_window(AppProcess& app, const std::string& via) {
    EXPECT_EQ(
        own_page_report(via),
        (Json{{"via", via}, {"signedIn", true}, {"api", "undefined"}, {"webkit", "undefined"}}))
        << app.standard_error();
    const std::string title = site() + " \u2014 Own page " + via;
    std::optional<Json> shown;
    EXPECT_TRUE(eventually(
        [&] {
          for (const auto& window : app.windows()) {
            if (window["title"] == title) shown = window;
          }
          return shown.has_value();
        },
        10s))
        << app.windows().dump();
    if (shown) {
      EXPECT_EQ((*shown)["decorated"], true);
      EXPECT_EQ((*shown)["header"]["site"]["text"], site()) << shown->dump();
    }
    std::vector<::Window> x_windows;
    ASSERT_TRUE(eventually(
        [&] {
          x_windows = desktop->windows_titled(title);
          return x_windows.size() == 1;
        },
        10s));
    desktop->close_via_window_manager(x_windows[0]);
    EXPECT_TRUE(eventually([&] { return desktop->windows_titled(title).empty(); }, 10s));
  }
};

TEST_F(OwnWindowsTest, TheApplicationsNewWindowsOpenSignedInInAWindowOfTheProgram) {
  auto app = start_signed_in_opener();
  ASSERT_TRUE(app);
  const struct {
    const char* what;
    const char* button;  // the element clicked
    const char* via;     // the page it opens
  } cases[] = {
      {"a target=_blank link", "own-blank", "blank"},
      {"window.open(url)", "new-open-url", "open-url"},
      {"window.open(''), then its location", "new-open-later", "open-later"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    click(*app, c.button);
    expect_own_window(*app, c.via);
  }
  EXPECT_TRUE(app->opener_calls().empty()) << app->opener_calls()[0];
  EXPECT_TRUE(app->running());
}

TEST_F(OwnWindowsTest, OtherSitesStillGoToTheBrowserAndABlankWindowLeftNowhereCloses) {
  auto app = start_signed_in_opener();
  ASSERT_TRUE(app);
  const std::string foreign =
      "https://localhost:" + std::to_string(remote->port()) + "/own/page?via=";
  const struct {
    const char* what;
    const char* button;
    const char* via;
  } cases[] = {
      {"a target=_blank link", "foreign-blank", "foreign-blank"},
      {"window.open(''), then its location", "new-open-later-foreign", "open-later-foreign"},
  };
  std::vector<std::string> expected;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    click(*app, c.button);
    expected.push_back(foreign + c.via);
    EXPECT_TRUE(eventually([&] { return app->opened_urls().size() >= expected.size(); }, 10s));
    EXPECT_EQ(app->opened_urls(), expected);
    // The blank view that waited for the address is gone with it.
    EXPECT_TRUE(eventually([&] { return app->popup_views()["alive"] == 0; }, 10s))
        << app->popup_views().dump();
  }

  // A window.open('') that its page never sends anywhere: held unseen a few seconds, then closed.
  const int made = app->popup_views().value("made", 0);
  click(*app, "new-open-nowhere");
  ASSERT_TRUE(eventually([&] { return app->popup_views().value("made", 0) == made + 1; }, 10s));
  EXPECT_EQ(app->popup_views()["alive"], 1);
  EXPECT_TRUE(eventually([&] { return app->popup_views()["alive"] == 0; }, 15s))
      << app->popup_views().dump();
  EXPECT_EQ(in_frame("return window.nowhere.closed;")["value"], true);

  // A sentinel down the same way: the application's own link opens its window; by then, none of
  // the other site's pages has opened in one, and nothing more went to the browser.
  click(*app, "own-blank");
  EXPECT_EQ(own_page_report("blank")["signedIn"], true);
  for (const auto& line : remote->lines()) {
    EXPECT_TRUE(line.find("own-window") == std::string::npos ||
                line.find("\"via\":\"blank\"") != std::string::npos)
        << line;
  }
  EXPECT_EQ(app->opened_urls(), expected);
  for (const auto& window : app->windows()) {
    EXPECT_EQ(window["title"].get<std::string>().find("localhost"), std::string::npos)
        << window.dump();
  }
}

TEST_F(OwnWindowsTest, TheContextMenusOpenItemsFollowTheSameRule) {
  auto app = start_signed_in_opener();
  ASSERT_TRUE(app);
  const std::string foreign =
      "https://localhost:" + std::to_string(remote->port()) + "/own/page?via=menu-foreign";
  const struct {
    const char* what;
    const char* link;
    int item;  // its row in the link's menu: Open Link, then Open Link in New Window
    bool own;  // a window of the program, or the browser
  } cases[] = {
      {"Open Link, the application's", "menu-own", 1, true},
      {"Open Link in New Window, the application's", "menu-own", 2, true},
      {"Open Link, another site's", "menu-foreign", 1, false},
      {"Open Link in New Window, another site's", "menu-foreign", 2, false},
  };
  std::vector<std::string> expected;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    click(*app, c.link, 3);
    // The menu opens below and to the right of the pointer, one row of about 30 px an item.
    desktop->xdotool({"sleep", "0.5", "mousemove_relative", "--", "60",
                      std::to_string(22 + 30 * (c.item - 1)), "sleep", "0.3", "click", "1"});
    if (c.own) {
      expect_own_window(*app, "menu");
    } else {
      expected.push_back(foreign);
      EXPECT_TRUE(eventually([&] { return app->opened_urls().size() >= expected.size(); }, 10s));
    }
    EXPECT_EQ(app->opened_urls(), expected);
  }
  // The frame stayed where it was throughout.
  EXPECT_EQ(in_frame("return location.pathname;")["value"], "/own/opener");
}

}  // namespace
}  // namespace quillmoor::test
