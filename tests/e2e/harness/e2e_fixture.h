#pragma once
// What most end-to-end tests start from: a desktop of their own, the program on it, and the
// sample remote application on the port the test build frames.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "app_process.h"
#include "desktop.h"
#include "sample_app_process.h"
#include "test_support.h"

namespace quillmoor::test {

class DesktopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    desktop = Desktop::start();
    ASSERT_TRUE(desktop) << "no virtual desktop";
  }

  // Starts the program and waits for its window and its host page.
  std::unique_ptr<AppProcess> start_app(AppOptions options = {}) {
    return start_app_on(*desktop, std::move(options));
  }

  // The same on another desktop of the test's own.
  static std::unique_ptr<AppProcess> start_app_on(Desktop& on, AppOptions options = {}) {
    auto app = AppProcess::start(on, std::move(options));
    EXPECT_TRUE(app);
    if (!app) return nullptr;
    EXPECT_TRUE(app->wait_for_window()) << app->standard_error();
    EXPECT_TRUE(app->page_eventually(on_host_page() + " && window.quillmoor"))
        << app->standard_error();
    return app;
  }

  // The sample remote application, where the test build looks for it.
  bool start_remote() {
    remote = SampleApp::start(SampleApp::kCert, SampleApp::kKey, QUILLMOOR_E2E_PORT);
    return remote.has_value();
  }

  // The sample remote application started, the program on it, and the application framed and
  // taking scripts. Nothing when any step fails, which is reported.
  std::unique_ptr<AppProcess> start_framed(AppOptions options = {}) {
    if (!start_remote()) {
      ADD_FAILURE() << "the sample remote application did not start";
      return nullptr;
    }
    auto app = start_app(std::move(options));
    if (!app) return nullptr;
    if (!frame_loaded(*app)) {
      ADD_FAILURE() << "the frame did not load: " << app->standard_error();
      return nullptr;
    }
    if (!frame_ready()) {
      ADD_FAILURE() << "the framed application takes no scripts";
      return nullptr;
    }
    return app;
  }

  // The remote application started and framed, then moved on to its page of links (/links),
  // which has taken the frame's place and takes scripts. Nothing when any step fails.
  std::unique_ptr<AppProcess> start_on_links_page() {
    using namespace std::chrono_literals;
    auto app = start_framed();
    if (!app) return nullptr;
    remote->drop_pending();
    in_frame("setTimeout(() => { location.href = '/links'; }, 0); return true;");
    if (!remote->wait_line("log load /links", 15s) || !frame_ready()) return nullptr;
    return app;
  }

  // The host page's loader is gone once the frame has loaded.
  static bool frame_loaded(AppProcess& app) {
    return app.page_eventually("document.getElementById('loader') === null",
                               std::chrono::seconds(20));
  }

  // Whether a framed remote application is taking scripts. After the frame was replaced, a
  // script may first go to the page that is gone: only harmless ones are sent until one is
  // answered.
  bool frame_ready() {
    using namespace std::chrono_literals;
    return eventually([&] { return remote->run("return true;", 2s).has_value(); }, 30s);
  }

  // Runs `js` in the framed remote application; its {"ok", "value"}.
  Json in_frame(const std::string& js) {
    auto text = remote->run(js);
    if (!text) return Json{{"ok", false}, {"value", "no answer from the frame"}};
    return Json::parse(*text, nullptr, false);
  }

  // Runs `js` as an async function in a frame of another origin inside the remote application
  // (the widget page of a second sample server, on another port), made on first use with
  // `widget_allow` as its `allow` list. Its {"ok", "value"}.
  Json in_widget(const std::string& js) {
    if (!widget_host) widget_host = SampleApp::start();
    if (!widget_host) return Json{{"ok", false}, {"value", "no widget server"}};
    const std::string setup =
        "if (!window.widget) {"
        "  const frame = document.createElement('iframe');"
        "  frame.allow = " +
        Json(widget_allow).dump() +
        ";"
        "  frame.src = '" +
        widget_host->url("/widget") +
        "';"
        "  window.widgetAnswers = new Map();"
        "  window.widget = new Promise((ready) => {"
        "    window.addEventListener('message', (e) => {"
        "      if (e.source !== frame.contentWindow || !e.data || !e.data.widget) return;"
        "      if (e.data.widget === 'ready') ready(frame.contentWindow);"
        "      else widgetAnswers.get(e.data.widget.id)(e.data.widget);"
        "    });"
        "  });"
        "  document.body.appendChild(frame);"
        "}"
        "const widget = await window.widget;"
        "const id = Math.random();"
        "const answer = new Promise((r) => widgetAnswers.set(id, r));";
    auto outer = in_frame(setup + "widget.postMessage({run: " + Json(js).dump() +
                          ", id}, '*'); const a = await answer; return a;");
    if (outer.value("ok", false) != true || !outer["value"].is_object()) return outer;
    return Json{{"ok", outer["value"].value("ok", false)}, {"value", outer["value"]["value"]}};
  }

  // The stand-in file manager on this desktop's session bus, once it owns its name; it writes
  // each ShowItems call it gets to `log`.
  std::optional<ChildProcess> start_file_manager(const std::string& log) {
    using namespace std::chrono_literals;
    ChildProcess::Options options;
    options.env = desktop->env();
    auto file_manager = ChildProcess::start({QUILLMOOR_FAKE_FILE_MANAGER, log}, options);
    if (!file_manager) return std::nullopt;
    if (!eventually([&] { return read_file(log) == "owned\n"; }, 10s)) {
      ADD_FAILURE() << "the file manager did not take its name: " << read_file(log);
      return std::nullopt;
    }
    return file_manager;
  }

  // Presses `button` at (x, y) on the screen, waits until the press has started a drag, then
  // moves by (dx, dy) and releases.
  void drag(AppProcess& app, int x, int y, int dx, int dy, int button = 1) {
    using namespace std::chrono_literals;
    const int before = app.command_counts().value("start_drag", 0);
    const std::string b = std::to_string(button);
    desktop->xdotool({"mousemove", std::to_string(x), std::to_string(y), "mousedown", b});
    eventually([&] { return app.command_counts().value("start_drag", 0) > before; }, 10s);
    desktop->xdotool({"sleep", "0.3", "mousemove", std::to_string(x + dx / 2),
                      std::to_string(y + dy / 2), "sleep", "0.2", "mousemove",
                      std::to_string(x + dx), std::to_string(y + dy), "sleep", "0.2", "mouseup",
                      b});
  }

  // A click at (x, y) relative to the window's top-left corner.
  void click_in_window(AppProcess& app, int x, int y, int button = 1) {
    Rect at = desktop->frame_geometry(app.window());
    desktop->xdotool({"mousemove", std::to_string(at.x + x), std::to_string(at.y + y), "click",
                      std::to_string(button)});
  }

  // A user's drag from (x, y) of the window by (80, 40), paced as a hand moves; whether the window
  // then moved by as much. The window manager follows the pointer from when it is asked to move
  // the window, so the rest of the drag waits for that request: on a busy machine the program may
  // see the first move only after a hand's pace would have let go.
  bool drag_moves_window(AppProcess& app, int x, int y) {
    using namespace std::chrono_literals;
    const Rect at = desktop->frame_geometry(app.window());
    const int from_x = at.x + x, from_y = at.y + y;
    desktop->watch_requests();
    const int moves = desktop->move_requests(app.window());
    desktop->xdotool({"mousemove", std::to_string(from_x), std::to_string(from_y), "mousedown", "1",
                      "sleep", "0.3", "mousemove", std::to_string(from_x + 40),
                      std::to_string(from_y + 20)});
    eventually([&] { return desktop->move_requests(app.window()) > moves; }, 10s);
    desktop->xdotool({"sleep", "0.2", "mousemove", std::to_string(from_x + 80),
                      std::to_string(from_y + 40), "sleep", "0.2", "mouseup", "1"});
    return eventually(
        [&] {
          const Rect after = desktop->frame_geometry(app.window());
          return after.x == at.x + 80 && after.y == at.y + 40;
        },
        std::chrono::seconds(5));
  }

  std::unique_ptr<Desktop> desktop;
  std::optional<SampleApp> remote;
  std::optional<SampleApp> widget_host;
  std::string widget_allow;
};

}  // namespace quillmoor::test
