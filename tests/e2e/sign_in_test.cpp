// Signing in through an identity provider that refuses to be framed: the provider's page opens in
// a sign-in window of its own over the main window, which closes by itself once the page is back
// on the remote application's origin, and the frame then shows the signed-in application. The
// sample server's provider is on https://localhost, beside the application on 127.0.0.1.

#include "e2e_fixture.h"

namespace quillmoor::test {
namespace {

using namespace std::chrono_literals;

class SignInTest : public DesktopTest {
 protected:
  // The provider's window: its site, then its page's title.
  std::string sign_in_title() const {
    return "localhost:" + std::to_string(remote->port()) + " \u2014 Sample sign-in";
  }

  // How many sign-in windows are on the screen, on either desktop.
  size_t sign_in_windows(AppProcess& app) {
    if (desktop->kind() == DesktopKind::x11) return desktop->windows_titled(sign_in_title()).size();
    size_t shown = 0;
    for (const auto& toplevel : app.wayland().toplevels()) {
      if (toplevel.title == sign_in_title() && toplevel.mapped && !toplevel.destroyed) ++shown;
    }
    return shown;
  }

  bool one_sign_in_window(AppProcess& app) {
    return eventually([&] { return sign_in_windows(app) == 1; }, 20s);
  }

  bool no_sign_in_window(AppProcess& app) {
    return eventually([&] { return sign_in_windows(app) == 0; }, 20s);
  }

  // The provider's page reports each time it runs, which it does only at the top of a window.
  std::vector<std::string> provider_runs() const {
    std::vector<std::string> runs;
    for (const auto& line : remote->lines()) {
      if (line.starts_with("log provider ")) runs.push_back(line.substr(13));
    }
    return runs;
  }

  // What the server saw, for failure messages.
  std::string server_log() const {
    std::string log;
    for (const auto& line : remote->lines()) log += line + "\n";
    return log;
  }

  // The loader, with neither the failure screen nor the application.
  static bool waits(AppProcess& app) {
    return app.page_eventually(
        "document.getElementById('loader') !== null && "
        "getComputedStyle(document.getElementById('error')).display === 'none' && "
        "!document.getElementById('app-frame').classList.contains('loaded')");
  }

  static bool shows_failure(AppProcess& app, const std::string& reason) {
    return app.page_eventually(
        "getComputedStyle(document.getElementById('error')).display === 'flex' && "
        "document.getElementById('error-reason').textContent === " +
            Json(reason).dump(),
        30s);
  }

  static std::string reason_line(AppProcess& app) {
    return app.eval("return document.getElementById('error-reason').textContent;").dump();
  }

  static void try_again(AppProcess& app) {
    app.value("document.querySelector('.retry-btn').click();");
  }

  static void close_app(AppProcess& app) {
    app.value("quillmoor.invoke('close_app');");
    EXPECT_TRUE(app.wait_exit(15s)) << app.standard_error();
  }

  Json frame_cookies() { return in_frame("return document.cookie;")["value"]; }
};

TEST_F(SignInTest, ASignedOutVisitSignsInInAWindowThatClosesByItselfAndARestartGoesStraightIn) {
  ASSERT_TRUE(start_remote());
  ASSERT_TRUE(remote->set_signed_out("https"));
  TempDir data;
  AppOptions options;
  options.data_home = data.file("data");
  {
    auto app = start_app(options);
    ASSERT_TRUE(app);
    ASSERT_TRUE(one_sign_in_window(*app)) << app->standard_error();

    // Back on the application's origin, the window goes and the frame shows the application,
    // signed in with the cookie that its page set at the top of the sign-in window.
    EXPECT_TRUE(no_sign_in_window(*app));
    ASSERT_TRUE(frame_loaded(*app)) << app->standard_error() << server_log();
    ASSERT_TRUE(frame_ready());
    EXPECT_EQ(in_frame("return location.pathname;")["value"], "/");
    EXPECT_NE(frame_cookies().dump().find("sample_signed_in="), std::string::npos);
    EXPECT_EQ(provider_runs().size(), 1u) << "one window, once";
    EXPECT_EQ(app->value("return location.href;"), host_page_url());
    EXPECT_EQ(app->command_counts(), Json::object());
    close_app(*app);
  }

  remote->drop_pending();
  const size_t before = remote->lines().size();
  auto again = start_app(options);
  ASSERT_TRUE(again);
  ASSERT_TRUE(frame_loaded(*again));
  auto visit = remote->wait_line("request GET / ");
  ASSERT_TRUE(visit);
  EXPECT_NE(visit->find("sample_signed_in="), std::string::npos) << *visit;
  // The frame's first request already had the session: nothing went to the provider before
  // its document arrived.
  const auto lines = remote->lines();
  for (size_t i = before; i < lines.size(); ++i) {
    EXPECT_FALSE(lines[i].starts_with("request GET /provider")) << lines[i];
  }
  EXPECT_EQ(provider_runs().size(), 1u);
  EXPECT_EQ(sign_in_windows(*again), 0u);
}

TEST_F(SignInTest, ClosingTheSignInWindowShowsWhyAndTryAgainOpensItAgain) {
  ASSERT_TRUE(start_remote());
  ASSERT_TRUE(remote->set_signed_out("hold"));
  auto app = start_app();
  ASSERT_TRUE(app);
  // Titled by the provider's site and page, decorated, over the middle of the main window, while
  // the main window waits.
  ASSERT_TRUE(one_sign_in_window(*app)) << app->standard_error();
  ASSERT_TRUE(eventually([&] { return provider_runs().size() == 1; }));
  const ::Window sign_in = desktop->windows_titled(sign_in_title())[0];
  // Its title bar is its own header bar, which names its site: the window manager draws none.
  EXPECT_TRUE(app->own_title_bar(sign_in_title())) << app->windows().dump();
  const Rect main = desktop->frame_geometry(app->window());
  Rect at;
  EXPECT_TRUE(eventually(
      [&] {
        at = desktop->frame_geometry(sign_in);
        return at.width >= 500 && at.height >= 600;
      },
      5s))
      << at.width << "x" << at.height;
  EXPECT_NEAR(at.x + at.width / 2, main.x + main.width / 2, 40);
  EXPECT_NEAR(at.y + at.height / 2, main.y + main.height / 2, 60);
  EXPECT_TRUE(waits(*app));

  desktop->close_via_window_manager(sign_in);
  EXPECT_TRUE(shows_failure(*app, "Sign-in was not completed."))
      << reason_line(*app) << desktop->windows_titled(sign_in_title()).size()
      << app->standard_error();
  EXPECT_EQ(sign_in_windows(*app), 0u);
  EXPECT_TRUE(app->running());

  try_again(*app);
  ASSERT_TRUE(one_sign_in_window(*app)) << app->standard_error();
  EXPECT_TRUE(waits(*app));
  EXPECT_TRUE(eventually([&] { return provider_runs().size() == 2; }));

  // Closing the main window with the sign-in window open ends the program all the same.
  close_app(*app);
}

TEST_F(SignInTest, AProviderOverPlainHttpIsNoSignInAndStaysOnTheFailureScreen) {
  ASSERT_TRUE(start_remote());
  ASSERT_TRUE(remote->set_signed_out("http"));
  auto app = start_app();
  ASSERT_TRUE(app);
  // No sign-in window for a provider that a secure page may not frame: the failure screen names
  // the step down to plain http.
  EXPECT_TRUE(
      shows_failure(*app, "The server sent the application to an address that is not secure."))
      << reason_line(*app) << app->standard_error();
  EXPECT_EQ(sign_in_windows(*app), 0u);
  // Then over https, down the same way: one window, the https provider's, and no other came
  // before it.
  ASSERT_TRUE(remote->set_signed_out("hold"));
  try_again(*app);
  ASSERT_TRUE(one_sign_in_window(*app)) << app->standard_error();
  ASSERT_TRUE(eventually([&] { return !provider_runs().empty(); }));
  const auto runs = provider_runs();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_TRUE(runs[0].starts_with("https: ?return=")) << runs[0];
}

TEST_F(SignInTest, ARefusedFrameInsideTheApplicationStaysRefused) {
  auto app = start_framed();
  ASSERT_TRUE(app);
  // The provider in a frame of the application's page, sent there by a redirect as a
  // sign-in's would be.
  const std::string provider =
      "https://localhost:" + std::to_string(remote->port()) + "/provider?nested";
  const Json framed = in_frame(
      "const frame = document.createElement('iframe');"
      "frame.src = '/redirect?to=" +
      provider +
      "';"
      "document.body.appendChild(frame);"
      "return true;");
  ASSERT_EQ(framed["value"], true) << framed.dump();
  ASSERT_TRUE(remote->wait_line("request GET /provider")) << server_log();

  // Then the application's own frame, down the same way: the host page's next document signs
  // in, in a window of its own, the only one and the return's.
  ASSERT_TRUE(remote->set_signed_out("hold"));
  ASSERT_TRUE(app->kill_web_processes());
  ASSERT_TRUE(one_sign_in_window(*app)) << app->standard_error();
  ASSERT_TRUE(eventually([&] { return !provider_runs().empty(); }));
  const auto runs = provider_runs();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_TRUE(runs[0].starts_with("https: ?return=")) << runs[0];
  EXPECT_TRUE(waits(*app));
}

TEST_F(SignInTest, AProviderThatKeepsSendingTheFrameBackEndsOnTheFailureScreen) {
  ASSERT_TRUE(start_remote());
  ASSERT_TRUE(remote->set_signed_out("loop"));
  auto app = start_app();
  ASSERT_TRUE(app);
  EXPECT_TRUE(shows_failure(*app, "The sign-in kept going round in a loop."))
      << reason_line(*app) << app->standard_error();
  EXPECT_EQ(sign_in_windows(*app), 0u);
  // A window for each of the few returns it was allowed, and no more.
  EXPECT_TRUE(eventually([&] { return provider_runs().size() == 3; }));
  EXPECT_EQ(provider_runs().size(), 3u);

  // Try Again starts over, with the provider mended.
  ASSERT_TRUE(remote->set_signed_out("https"));
  try_again(*app);
  EXPECT_TRUE(frame_loaded(*app)) << app->standard_error();
  EXPECT_TRUE(no_sign_in_window(*app));
}

}  // namespace
}  // namespace quillmoor::test
