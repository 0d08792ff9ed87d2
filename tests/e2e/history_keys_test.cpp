// Back, Forward, Reload and Find for the framed application, as in a browser's tab: they act on
// the frame, never on the window's own page, and Find only when the application leaves its key.

#include <functional>

#include "e2e_fixture.h"

namespace quillmoor::test {
namespace {

using namespace std::chrono_literals;

class HistoryKeysTest : public DesktopTest {
 protected:
  void key(AppProcess& app, const std::string& keys) {
    desktop->xdotool({"windowactivate", "--sync", std::to_string(app.window())});
    desktop->xdotool({"key", "--clearmodifiers", keys});
  }
  void type(AppProcess& app, const std::string& text) {
    desktop->xdotool({"windowactivate", "--sync", std::to_string(app.window())});
    desktop->xdotool({"type", "--delay", "30", text});
  }
  std::string frame_string(const std::string& js) {
    const Json value = in_frame(js);
    return value.value("value", Json()).is_string() ? value["value"].get<std::string>() : "?";
  }
  bool frame_at(const std::string& path) {
    return eventually([&] { return frame_string("return location.pathname;") == path; }, 15s);
  }
  // Loads of the application's first page that its script reported.
  int first_page_loads() {
    int loads = 0;
    for (const auto& line : remote->lines()) {
      if (line == "log load /" || line.starts_with("log load / ")) ++loads;
    }
    return loads;
  }
  // The host page is the window's page still, the same document as at the start.
  void expect_host_page_kept(AppProcess& app) {
    EXPECT_EQ(app.value("return " + on_host_page() + " && window.hostMark === 'kept';"), true);
  }
  bool error_shown(AppProcess& app, std::chrono::milliseconds timeout) {
    return app.page_eventually(
        "getComputedStyle(document.getElementById('error')).display === 'flex'", timeout);
  }
};

TEST_F(HistoryKeysTest, BackAndForwardByKeyAndByMouseButtonMoveTheFrameAndKeepThePage) {
  auto app = start_on_links_page();
  ASSERT_TRUE(app);
  app->value("window.hostMark = 'kept';");
  // A step of the frame's own history: WebKit gives a frame's navigation an entry of its own only
  // after a user's gesture, so the link is really clicked.
  const Json link = in_frame(
      "const r = document.getElementById('same-link').getBoundingClientRect();"
      "return [Math.round(r.x + r.width / 2), Math.round(r.y + r.height / 2)];");
  ASSERT_TRUE(link["value"].is_array()) << link;
  click_in_window(*app, link["value"][0].get<int>(), link["value"][1].get<int>());
  ASSERT_TRUE(frame_at("/page2"));
  ASSERT_TRUE(frame_ready());

  const struct {
    const char* what;
    std::function<void()> back, forward;
  } ways[] = {
      {"Alt+Left and Alt+Right", [&] { key(*app, "alt+Left"); }, [&] { key(*app, "alt+Right"); }},
      {"the mouse's back and forward buttons", [&] { click_in_window(*app, 500, 300, 8); },
       [&] { click_in_window(*app, 500, 300, 9); }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.what);
    way.back();
    ASSERT_TRUE(frame_at("/links")) << app->standard_error();
    ASSERT_TRUE(frame_ready());
    way.forward();
    ASSERT_TRUE(frame_at("/page2"));
    ASSERT_TRUE(frame_ready());
  }

  // At the frame's first page Back has nowhere to go inside the window's page, and does nothing
  // at all: Forward after it, down the same path, finds the frame where Back left it.
  key(*app, "alt+Left");
  ASSERT_TRUE(frame_at("/links"));
  ASSERT_TRUE(frame_ready());
  key(*app, "alt+Left");
  click_in_window(*app, 500, 300, 8);
  key(*app, "alt+Right");
  EXPECT_TRUE(frame_at("/page2"));
  expect_host_page_kept(*app);
}

TEST_F(HistoryKeysTest, ReloadLoadsTheFramesDocumentAgainAndNotThePage) {
  auto app = start_framed();
  ASSERT_TRUE(app);
  app->value("window.hostMark = 'kept';");
  for (const char* keys : {"F5", "ctrl+r"}) {
    SCOPED_TRACE(keys);
    const int loads = first_page_loads();
    in_frame("window.frameMark = 'before'; return true;");
    key(*app, keys);
    EXPECT_TRUE(eventually([&] { return first_page_loads() == loads + 1; }, 15s));
    ASSERT_TRUE(frame_ready());
    EXPECT_TRUE(eventually(
        [&] { return frame_string("return String(window.frameMark);") == "undefined"; }, 10s));
  }
  expect_host_page_kept(*app);
}

TEST_F(HistoryKeysTest, OnTheFailureScreenReloadIsTryAgain) {
  ASSERT_TRUE(start_remote());
  ASSERT_TRUE(remote->set_mode("hold"));
  auto app = start_app();
  ASSERT_TRUE(app);
  for (const char* keys : {"F5", "ctrl+r"}) {
    SCOPED_TRACE(keys);
    ASSERT_TRUE(error_shown(*app, 25s));
    key(*app, keys);
    EXPECT_TRUE(app->page_eventually(
        "getComputedStyle(document.getElementById('spinner')).display === 'block' && "
        "getComputedStyle(document.getElementById('error')).display === 'none'"));
  }
  ASSERT_TRUE(remote->set_mode("serve"));
  EXPECT_TRUE(frame_loaded(*app));
}

TEST_F(HistoryKeysTest, FindOpensWhenTheApplicationLeavesTheKeyAndNotWhenItTakesIt) {
  auto app = start_framed();
  ASSERT_TRUE(app);
  in_frame(
      "const edit = document.createElement('input'); edit.id = 'edit';"
      "edit.style = 'position: fixed; top: 200px; left: 200px; width: 300px';"
      "const text = document.createElement('p'); text.textContent = 'a haystack with a needle';"
      "text.style = 'position: fixed; top: 300px; left: 200px';"
      "window.takeFind = true; window.keys = [];"
      "document.addEventListener('keydown', (e) => {"
      "  if (!e.ctrlKey && e.key.length === 1) keys.push(e.key);"
      "  if (takeFind && e.ctrlKey && e.key === 'f') e.preventDefault(); });"
      "document.body.append(edit, text); edit.focus(); return true;");

  // Taken: the key stays the application's, whose field keeps the keyboard.
  key(*app, "ctrl+f");
  type(*app, "x");
  EXPECT_TRUE(eventually([&] { return frame_string("return edit.value;") == "x"; }, 10s));

  // Left alone: the find bar takes the keyboard and finds the text in the frame.
  in_frame("takeFind = false; edit.value = ''; keys = []; edit.focus(); return true;");
  key(*app, "ctrl+f");
  type(*app, "needle");
  EXPECT_TRUE(
      eventually([&] { return frame_string("return String(getSelection());") == "needle"; }, 10s))
      << frame_string("return String(getSelection());");
  // Escape closes the bar and gives the keyboard back to the page: the key after it is the
  // first the page sees since the bar opened.
  key(*app, "Escape");
  type(*app, "y");
  EXPECT_TRUE(eventually([&] { return frame_string("return keys.join(',');") == "y"; }, 10s))
      << frame_string("return keys.join(',');");
  EXPECT_EQ(frame_string("return edit.value;"), "");
}

}  // namespace
}  // namespace quillmoor::test
