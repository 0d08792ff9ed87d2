// The window on a Wayland desktop, a headless Weston with a fake seat: what the program asks of the
// compositor, read from its own protocol record, and what the compositor shows of it on screen.

#include <algorithm>
#include <regex>
#include <set>
#include <sstream>

#include "e2e_fixture.h"
#include "notification_daemon.h"

namespace quillmoor::test {
namespace {

using namespace std::chrono_literals;

constexpr Rgb kHostBackground{0x19, 0x19, 0x20};
constexpr Rgb kRemoteBackground{0x1d, 0x1e, 0x21};

// Where the pixels of `color` are on the screen.
Rect bounds_of(const Image& image, Rgb color) {
  int left = image.width, top = image.height, right = -1, bottom = -1;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      if (image.at(x, y) != color) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  if (right < 0) return {};
  return {left, top, right - left + 1, bottom - top + 1};
}

class WaylandTest : public DesktopTest {
 protected:
  void SetUp() override {
    desktop = Desktop::start(DesktopKind::wayland);
    ASSERT_TRUE(desktop) << "no headless Weston";
  }

  static const WaylandToplevel& main_toplevel(AppProcess& app) {
    static const WaylandToplevel none;
    const WaylandToplevel* toplevel = app.wayland().toplevel_titled("Quillmoor");
    EXPECT_TRUE(toplevel) << "no toplevel titled Quillmoor";
    return toplevel ? *toplevel : none;
  }

  // How many answers the program has given to command `name`.
  static int answered(AppProcess& app, const std::string& name) {
    const auto answers = app.answers();
    return static_cast<int>(std::count_if(answers.begin(), answers.end(), [&](const auto& line) {
      return line.starts_with(name + "\t");
    }));
  }

  // The window as the screen shows it: the one 1000 × 600 area of the page's background colour.
  std::optional<Rect> on_screen(Rgb color, std::chrono::milliseconds timeout = 10s) {
    Rect shown;
    const bool found = eventually(
        [&] {
          auto screen = desktop->screenshot();
          if (!screen) return false;
          shown = bounds_of(*screen, color);
          return shown.width == 1000 && shown.height == 600;
        },
        timeout);
    if (!found) return std::nullopt;
    return shown;
  }

  // A press and release of the left button at (x, y) on the screen.
  void click_at(int x, int y) {
    ASSERT_TRUE(desktop->pointer_to(x, y));
    ASSERT_TRUE(desktop->button(true));
    ASSERT_TRUE(desktop->button(false));
  }
};

TEST_F(WaylandTest, OneFramelessFixedToplevelNamedForItsDesktopEntry) {
  auto app = start_app();
  ASSERT_TRUE(app);
  ASSERT_EQ(app->wayland().toplevels().size(), 1u);
  const WaylandToplevel& toplevel = main_toplevel(*app);
  // The dock matches the window to com.norvane.quillmoor.desktop by the app id.
  EXPECT_EQ(toplevel.app_id, "com.norvane.quillmoor");
  EXPECT_EQ(toplevel.title, "Quillmoor");
  EXPECT_EQ(toplevel.min_size, (WaylandSize{1000, 600}));
  EXPECT_EQ(toplevel.max_size, (WaylandSize{1000, 600}));
  // No title bar, border or shadow of the program's own: the window is its content.
  EXPECT_EQ(toplevel.geometry, (WaylandSize{1000, 600}));
  // On screen: the host page's dark background, 1000 × 600 and nothing of the window around it.
  EXPECT_TRUE(on_screen(kHostBackground));
}

TEST_F(WaylandTest, AMinimizeFrameMessageSendsOneSetMinimized) {
  auto app = start_framed();
  ASSERT_TRUE(app);
  ASSERT_TRUE(on_screen(kRemoteBackground));
  EXPECT_EQ(main_toplevel(*app).minimize_requests, 0);

  in_frame("parent.postMessage('minimize', '*'); return true;");
  // The request goes out before the command answers.
  ASSERT_TRUE(eventually([&] { return answered(*app, "minimize_app") == 1; }));
  EXPECT_EQ(main_toplevel(*app).minimize_requests, 1);
  // Weston takes the window off the screen.
  EXPECT_TRUE(eventually([&] {
    auto screen = desktop->screenshot();
    return screen && bounds_of(*screen, kRemoteBackground).width == 0;
  }));
}

// Weston 10 offers no xdg-activation, so GTK has no token to ask with and asks nothing: show,
// the second start and a notification's click reach the program and change nothing on screen,
// and nothing takes the focus instead.
TEST_F(WaylandTest, PresentingAsksForNoFocusTheCompositorDoesNotOffer) {
  auto daemon = NotificationDaemon::start(*desktop);
  ASSERT_TRUE(daemon) << "no notification daemon";
  ASSERT_TRUE(start_remote());
  auto first = start_app();
  ASSERT_TRUE(first);
  ASSERT_TRUE(frame_loaded(*first));
  ASSERT_TRUE(frame_ready());
  EXPECT_FALSE(first->wayland().offers("xdg_activation_v1"))
      << "the compositor offers xdg-activation: expect an activation token per present here";

  EXPECT_EQ(first->value("return await quillmoor.invoke('show_window');"), nullptr);

  auto second = AppProcess::start(*desktop);
  ASSERT_TRUE(second);
  auto status = second->wait_exit(20s);
  ASSERT_TRUE(status) << "the second start did not end";
  EXPECT_TRUE(status->exited && status->code == 0) << second->standard_error();
  EXPECT_TRUE(second->wayland().toplevels().empty());

  ASSERT_EQ(in_frame("window.clicks = 0;"
                     "const n = new Notification('Meeting at ten');"
                     "n.onclick = () => { window.clicks += 1; };"
                     "return true;")["ok"],
            true);
  ASSERT_TRUE(eventually([&] { return daemon->displayed() == 1; }, 10s)) << daemon->log();
  ASSERT_TRUE(daemon->click_first());
  EXPECT_TRUE(eventually([&] { return in_frame("return window.clicks;")["value"] == 1; }, 5s));

  EXPECT_TRUE(first->running());
  const WaylandSession& session = first->wayland();
  EXPECT_EQ(session.toplevels().size(), 1u);
  EXPECT_EQ(session.activation_token_requests(), 0);
  EXPECT_TRUE(main_toplevel(*first).activation_tokens.empty());
  EXPECT_TRUE(main_toplevel(*first).mapped);
}

TEST_F(WaylandTest, ASignInPopupIsAChildToplevelOfTheWindow) {
  auto app = start_on_links_page();
  ASSERT_TRUE(app);
  const auto window = on_screen(kRemoteBackground);
  ASSERT_TRUE(window);

  // Only a click opens a popup.
  Json at = in_frame(
      "const r = document.getElementById('signin').getBoundingClientRect();"
      "return [Math.round(r.x + r.width / 2), Math.round(r.y + r.height / 2)];");
  ASSERT_TRUE(at.value("ok", false)) << at.dump();
  click_at(window->x + at["value"][0].get<int>(), window->y + at["value"][1].get<int>());

  const WaylandToplevel* popup = nullptr;
  const std::string title = "127.0.0.1:" + std::to_string(remote->port()) + " \u2014 Sign in";
  ASSERT_TRUE(eventually(
      [&] {
        popup = app->wayland().toplevel_titled(title);
        return popup && popup->mapped;
      },
      15s))
      << app->standard_error();
  EXPECT_TRUE(remote->wait_line(R"(log message {"type":"signed-in"})", 15s));
  ASSERT_FALSE(popup->parents.empty());
  const auto& toplevels = app->wayland().toplevels();
  ASSERT_TRUE(popup->parents.back().has_value());
  EXPECT_EQ(toplevels[*popup->parents.back()].title, "Quillmoor");
  EXPECT_EQ(toplevels[*popup->parents.back()].app_id, "com.norvane.quillmoor");

  in_frame("window.signinPopup.postMessage('close', '*'); return true;");
  EXPECT_TRUE(eventually([&] { return !app->wayland().toplevel_titled(title); }, 10s));
  EXPECT_TRUE(main_toplevel(*app).mapped);
}

TEST_F(WaylandTest, WindowQueriesAnswerThatPositionsAreUnknown) {
  auto app = start_app();
  ASSERT_TRUE(app);
  const auto window = on_screen(kHostBackground);
  ASSERT_TRUE(window);
  // The pointer is over the window, away from the origin: no answer gives its position.
  ASSERT_TRUE(desktop->pointer_to(window->x + 300, window->y + 200));
  const auto call = [&](const std::string& command) {
    return app->value("return await quillmoor.invoke('plugin:window|" + command + "');");
  };
  const Json origin = {{"x", 0}, {"y", 0}};
  EXPECT_EQ(call("inner_position"), origin);
  EXPECT_EQ(call("outer_position"), origin);
  EXPECT_EQ(call("cursor_position"), origin);
  const Json size = {{"width", 1000}, {"height", 600}};
  EXPECT_EQ(call("inner_size"), size);
  EXPECT_EQ(call("outer_size"), size);
  // Monitors are known: xdg-output tells their size.
  const Json monitors = call("available_monitors");
  ASSERT_EQ(monitors.size(), 1u) << monitors.dump();
  EXPECT_EQ(monitors[0]["size"], (Json{{"width", 1280}, {"height", 800}}));
  EXPECT_EQ(call("current_monitor")["size"], monitors[0]["size"]);
}

// Presses through the fake seat: one move request per press, none for a press that is over, and
// the compositor moves the window with the pointer.
TEST_F(WaylandTest, StartDragMovesWithThePressOnceAndNotAfterItsRelease) {
  ASSERT_TRUE(start_remote());
  ASSERT_TRUE(remote->set_mode("hold"));  // the loader stays, and with it the dark background
  auto app = start_app();
  ASSERT_TRUE(app);
  const auto window = on_screen(kHostBackground);
  ASSERT_TRUE(window);
  // Two calls for each press low in the window, and one for each release a little higher, where
  // a press calls nothing.
  app->value(
      "document.addEventListener('mousedown', (e) => { if (e.clientY > 200) {"
      "  quillmoor.invoke('start_drag'); quillmoor.invoke('start_drag'); } });"
      "document.addEventListener('mouseup', (e) => {"
      "  if (e.clientY > 100 && e.clientY < 200) quillmoor.invoke('start_drag'); });");

  // A click: the call after its release asks for no move. The request would go out before the
  // command answers.
  click_at(window->x + 500, window->y + 150);
  ASSERT_TRUE(eventually([&] { return answered(*app, "start_drag") == 1; }));
  EXPECT_EQ(main_toplevel(*app).move_requests, 0);

  // A press held: its two calls ask for one move, and Weston moves the window with the pointer
  // until the release, towards the middle of the screen so that it stays on it.
  const int dx = window->x > 140 ? -100 : 100, dy = window->y > 100 ? -60 : 60;
  const int x = window->x + 500, y = window->y + 400;
  ASSERT_TRUE(desktop->pointer_to(x, y));
  ASSERT_TRUE(desktop->button(true));
  ASSERT_TRUE(eventually([&] { return answered(*app, "start_drag") == 3; }));
  EXPECT_EQ(main_toplevel(*app).move_requests, 1);
  ASSERT_TRUE(desktop->pointer_to(x + dx / 2, y + dy / 2));
  ASSERT_TRUE(desktop->pointer_to(x + dx, y + dy));
  ASSERT_TRUE(desktop->button(false));
  Rect moved;
  EXPECT_TRUE(eventually(
      [&] {
        auto screen = desktop->screenshot();
        if (screen) moved = bounds_of(*screen, kHostBackground);
        return moved.x == window->x + dx && moved.y == window->y + dy && moved.width == 1000;
      },
      10s))
      << "from " << window->x << "," << window->y << " to " << moved.x << "," << moved.y;
}

// Lines of standard error as a set, with every number (process ids, times) made alike.
std::set<std::string> normalised_lines(const std::string& text) {
  static const std::regex digits("[0-9]+");
  std::set<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) lines.insert(std::regex_replace(line, digits, "#"));
  }
  return lines;
}

// GTK, WebKit and the session's helpers print the same on both desktops; the Wayland start adds
// none of its own.
TEST_F(WaylandTest, PrintsNothingOnStandardErrorThatItDoesNotOnX11) {
  ASSERT_TRUE(start_remote());
  // What a start prints, to the remote application loaded and the window closed by the page.
  const auto one_start = [&](Desktop& on) -> std::string {
    auto app = start_app_on(on);
    if (!app) return "no start";
    EXPECT_TRUE(frame_loaded(*app)) << app->standard_error();
    app->eval("quillmoor.invoke('close_app');");
    EXPECT_EQ(app->wait_exit(15s), (ExitStatus{true, 0}));
    return app->standard_error();
  };
  auto x11 = Desktop::start(DesktopKind::x11);
  ASSERT_TRUE(x11) << "no virtual X desktop";
  const std::string on_x11 = one_start(*x11);
  const std::string on_wayland = one_start(*desktop);
  std::set<std::string> added = normalised_lines(on_wayland);
  for (const auto& line : normalised_lines(on_x11)) added.erase(line);
  // GTK in the sandboxed web process reads its settings from the desktop portal on Wayland (from
  // XSETTINGS on X11), and a test's bare session bus has no portal, which no desktop lacks.
  added.erase(
      "(process:#): Gdk-WARNING **: #:#:#.#: Failed to read portal settings: "
      "GDBus.Error:org.freedesktop.DBus.Error.ServiceUnknown: The name "
      "org.freedesktop.portal.Desktop was not provided by any .service files");
  std::string listed;
  for (const auto& line : added) listed += line + "\n";
  EXPECT_TRUE(added.empty()) << "only on Wayland:\n"
                             << listed << "\non Wayland:\n"
                             << on_wayland << "\non X11:\n"
                             << on_x11;
}

}  // namespace
}  // namespace quillmoor::test
