// The host page in the real window, with the sample remote application on loopback: loading,
// failure and retry, frame messages, keys and the context menu, and web data across restarts.

#include <cmath>

#include "e2e_fixture.h"

namespace quillmoor::test {
namespace {

using namespace std::chrono_literals;

constexpr Rgb kHostBackground{0x19, 0x19, 0x20};
constexpr Rgb kRemoteBackground{0x1d, 0x1e, 0x21};

class HostPageTest : public DesktopTest {
 protected:
  // Bright pixels on the spinner's ring, around the window's centre.
  int bright_ring_pixels(AppProcess& app) {
    Rect at = desktop->frame_geometry(app.window());
    int bright = 0;
    for (int i = 0; i < 24; ++i) {
      double angle = i * 2 * M_PI / 24;
      Rgb p = desktop->pixel(at.x + 500 + static_cast<int>(std::lround(18.5 * std::cos(angle))),
                             at.y + 300 + static_cast<int>(std::lround(18.5 * std::sin(angle))));
      if (p.red > 150 && p.green > 150 && p.blue > 150) ++bright;
    }
    return bright;
  }

  bool error_shown(AppProcess& app, std::chrono::milliseconds timeout) {
    return app.page_eventually(
        "getComputedStyle(document.getElementById('error')).display === 'flex' && "
        "getComputedStyle(document.getElementById('spinner')).display === 'none'",
        timeout);
  }

  int page_requests() {
    int count = 0;
    for (const auto& line : remote->lines()) {
      if (line.starts_with("request GET / ")) ++count;
    }
    return count;
  }
};

TEST_F(HostPageTest, LoaderThenTheRemoteApplicationFadesIn) {
  ASSERT_TRUE(start_remote());
  ASSERT_TRUE(remote->set_mode("slow 4000"));
  auto app = start_app();
  ASSERT_TRUE(app);
  Rect at = desktop->frame_geometry(app->window());

  // Loading: the dark loader with a turning ring.
  EXPECT_EQ(desktop->pixel(at.x + 100, at.y + 500), kHostBackground);
  EXPECT_TRUE(eventually([&] { return bright_ring_pixels(*app) >= 3; }, 3s));
  EXPECT_EQ(app->value("return document.getElementById('app-frame').className;"), "");

  // Loaded: the loader goes from the document, the remote application shows full-window.
  ASSERT_TRUE(frame_loaded(*app));
  EXPECT_EQ(app->value("return document.getElementById('app-frame').className;"), "loaded");
  EXPECT_TRUE(eventually(
      [&] {
        return desktop->pixel(at.x + 900, at.y + 550) == kRemoteBackground &&
               desktop->pixel(at.x + 5, at.y + 5) == kRemoteBackground;
      },
      5s));
}

TEST_F(HostPageTest, NoLoadInSixtySecondsShowsTheFailureAndALateLoadStillEndsIt) {
  ASSERT_TRUE(start_remote());
  ASSERT_TRUE(remote->set_mode("hold"));
  // The shipped delay, once; the other tests use a build that waits 8 s.
  AppOptions shipped_delay;
  shipped_delay.binary = QUILLMOOR_E2E_60S_BINARY;
  auto app = start_app(shipped_delay);
  ASSERT_TRUE(app);
  EXPECT_FALSE(error_shown(*app, 50s));
  ASSERT_TRUE(error_shown(*app, 25s));
  EXPECT_EQ(app->value("return document.querySelector('.error-message').innerText;"),
            "Connection failed.\nPlease check your internet connection.");
  EXPECT_EQ(app->value("return document.querySelector('.retry-btn').textContent;"), "Try Again");
  EXPECT_EQ(app->value("return document.querySelector('.error-icon').textContent;"),
            "\xE2\x9A\xA0\xEF\xB8\x8F");
  Rect at = desktop->frame_geometry(app->window());
  EXPECT_EQ(desktop->pixel(at.x + 100, at.y + 500), kHostBackground);

  // The held request is answered now: the frame loads after all, and the failure goes with
  // the loader.
  ASSERT_TRUE(remote->set_mode("serve"));
  ASSERT_TRUE(frame_loaded(*app));
  EXPECT_TRUE(
      eventually([&] { return desktop->pixel(at.x + 500, at.y + 300) == kRemoteBackground; }, 5s));
}

TEST_F(HostPageTest, TryAgainLoadsTheRemoteApplicationAfresh) {
  ASSERT_TRUE(start_remote());
  ASSERT_TRUE(remote->set_mode("hold"));
  auto app = start_app();
  ASSERT_TRUE(app);
  ASSERT_TRUE(error_shown(*app, 25s));
  const int requests = page_requests();

  Json button = app->value(
      "const r = document.querySelector('.retry-btn').getBoundingClientRect();"
      "return [Math.round(r.x + r.width / 2), Math.round(r.y + r.height / 2)];");
  ASSERT_TRUE(button.is_array()) << button;
  click_in_window(*app, button[0].get<int>(), button[1].get<int>());

  EXPECT_TRUE(app->page_eventually(
      "getComputedStyle(document.getElementById('spinner')).display === 'block' && "
      "getComputedStyle(document.getElementById('error')).display === 'none'"));
  EXPECT_TRUE(eventually([&] { return page_requests() > requests; }, 10s));
  ASSERT_TRUE(remote->set_mode("serve"));
  EXPECT_TRUE(frame_loaded(*app));
}

TEST_F(HostPageTest, TheRemoteApplicationsButtonsActOnTheWindow) {
  ASSERT_TRUE(start_remote());
  auto app = start_app();
  ASSERT_TRUE(app);
  ASSERT_TRUE(frame_loaded(*app));
  auto click_button = [&](const std::string& id) {
    Json at = in_frame("const r = document.getElementById('" + id +
                       "').getBoundingClientRect();"
                       "return [Math.round(r.x + r.width / 2), Math.round(r.y + r.height / 2)];");
    ASSERT_TRUE(at["value"].is_array()) << at;
    // The frame fills the window, so its coordinates are the window's.
    click_in_window(*app, at["value"][0].get<int>(), at["value"][1].get<int>());
  };

  click_button("minimize");
  EXPECT_TRUE(eventually([&] { return desktop->wm_state(app->window()) == WmState::iconic; }));
  app->value("return await quillmoor.invoke('show_window');");
  ASSERT_TRUE(eventually([&] { return desktop->wm_state(app->window()) == WmState::normal; }));

  click_button("open-url");
  EXPECT_TRUE(eventually([&] { return app->opener_calls().size() == 1; }));
  // A second call for the one message would come before that of a later click.
  click_button("minimize");
  EXPECT_TRUE(eventually([&] { return app->command_counts().value("minimize_app", 0) == 2; }));
  EXPECT_EQ(app->command_counts().value("open_url", 0), 1);
  app->value("return await quillmoor.invoke('show_window');");
  ASSERT_TRUE(eventually([&] { return desktop->wm_state(app->window()) == WmState::normal; }));
  auto calls = app->opener_calls();
  ASSERT_EQ(calls.size(), 1u) << "one message, one opener";
  EXPECT_NE(calls[0].find("\targ=https://example.org/opened-from-sample\t"), std::string::npos)
      << calls[0];

  click_button("close");
  auto status = app->wait_exit(15s);
  ASSERT_TRUE(status);
  EXPECT_EQ(*status, (ExitStatus{true, 0}));
}

TEST_F(HostPageTest, OtherOriginsAndOtherFormsDoNothing) {
  ASSERT_TRUE(start_remote());
  auto app = start_app();
  ASSERT_TRUE(app);
  ASSERT_TRUE(frame_loaded(*app));

  // From the remote application's origin, but not a message of the protocol.
  in_frame(
      "for (const m of ['Close', ' close', 'close ', 'MINIMIZE', 5, null, {type: 'close'},"
      "                 {type: 'OpenUrl', url: 'https://example.org/'}, ['close']]) {"
      "  parent.postMessage(m, '*'); }"
      "return true;");
  // The right messages, from other origins: a sandboxed frame inside the remote application
  // (an opaque origin), and the host page itself.
  in_frame(
      "const inner = document.createElement('iframe');"
      "inner.setAttribute('sandbox', 'allow-scripts');"
      "inner.srcdoc = '<script>for (const m of [\"close\", \"minimize\", "
      "{type: \"openUrl\", url: \"https://example.org/inner\"}]) top.postMessage(m, \"*\");"
      "</' + 'script>';"
      "document.body.appendChild(inner);"
      "await new Promise((r) => inner.onload = r);"
      "return true;");
  app->value(
      "window.postMessage('close', '*'); window.postMessage('minimize', '*');"
      "window.postMessage({type: 'openUrl', url: 'https://example.org/self'}, '*');");
  // The real message, sent after all of them, arrives after any of them would have: then it is
  // the only call there was.
  in_frame("parent.postMessage('minimize', '*'); return true;");
  EXPECT_TRUE(eventually([&] { return desktop->wm_state(app->window()) == WmState::iconic; }));
  EXPECT_TRUE(eventually([&] { return !app->command_counts().empty(); }));
  EXPECT_EQ(app->command_counts(), (Json{{"minimize_app", 1}}));
  EXPECT_TRUE(app->opener_calls().empty());
  EXPECT_TRUE(app->running());
}

TEST_F(HostPageTest, SavePrintSourceAndDeveloperToolsKeysDoNothing) {
  ASSERT_TRUE(start_remote());
  ASSERT_TRUE(remote->set_mode("hold"));  // the loader stays, and the host page has the keyboard
  auto app = start_app();
  ASSERT_TRUE(app);
  // Which presses reach the window's bubbling phase: the host page stops the ones it blocks.
  app->value(
      "window.seen = [];"
      "window.passed = [];"
      "const modifier = (e) => ['Control', 'Shift', 'Alt', 'Meta'].includes(e.key);"
      "window.addEventListener('keydown', (e) => modifier(e) || seen.push(e.key), true);"
      "window.addEventListener('keydown', (e) => modifier(e) || passed.push(e.key));");
  // The sentinel: a right click at the window's right edge gets the web view's own menu, which
  // travels from the web process to the window as a dialog or a menu of the presses would have.
  app->value(
      "window.addEventListener('contextmenu', (e) => { if (e.clientX > 950) e.stopPropagation(); },"
      "  true);");
  desktop->xdotool({"windowactivate", "--sync", std::to_string(app->window())});
  const int popups = desktop->mapped_popups();
  auto sentinel_menu = [&] {
    click_in_window(*app, 980, 450, 3);
    EXPECT_TRUE(eventually([&] { return desktop->mapped_popups() == popups + 1; }))
        << "the web view's own menu did not open";
    desktop->xdotool({"key", "Escape"});
    EXPECT_TRUE(eventually([&] { return desktop->mapped_popups() == popups; }));
  };
  const auto windows = desktop->managed_windows().size();
  for (const char* keys : {"ctrl+s", "ctrl+p", "ctrl+u", "ctrl+S", "F12", "ctrl+shift+i",
                           "ctrl+shift+j", "ctrl+shift+c", "x"}) {
    desktop->xdotool({"key", "--clearmodifiers", keys});
  }
  ASSERT_TRUE(app->page_eventually("window.seen.length === 9")) << app->value("return seen;");
  EXPECT_EQ(app->value("return passed;"), Json::array({"x"}));
  sentinel_menu();
  EXPECT_EQ(desktop->managed_windows().size(), windows) << "a dialog opened";

  // Right clicks on the loader and on the drag strip open no menu.
  app->value(
      "window.menus = [];"
      "window.addEventListener('contextmenu', (e) => menus.push(e.defaultPrevented));");
  click_in_window(*app, 500, 450, 3);
  click_in_window(*app, 300, 20, 3);
  ASSERT_TRUE(app->page_eventually("window.menus.length === 2"));
  EXPECT_EQ(app->value("return menus;"), Json::array({true, true}));
  sentinel_menu();
  EXPECT_TRUE(app->running());
}

TEST_F(HostPageTest, TheRemoteApplicationKeepsItsLoginAcrossRestarts) {
  ASSERT_TRUE(start_remote());
  TempDir data;
  AppOptions options;
  options.data_home = data.file("data");
  {
    auto first = start_app(options);
    ASSERT_TRUE(first);
    ASSERT_TRUE(frame_loaded(*first));
    ASSERT_TRUE(remote->wait_line("request GET / cookie=-"));
    first->value("quillmoor.invoke('close_app');");
    ASSERT_TRUE(first->wait_exit(15s));
  }
  remote->drop_pending();
  auto second = start_app(options);
  ASSERT_TRUE(second);
  ASSERT_TRUE(frame_loaded(*second));
  auto line = remote->wait_line("request GET / ");
  ASSERT_TRUE(line);
  EXPECT_NE(line->find("sample_session="), std::string::npos) << *line;
}

}  // namespace
}  // namespace quillmoor::test
