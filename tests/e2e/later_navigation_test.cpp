// What becomes of the frame after its first document: a sign-in that the application's own script
// starts through a provider that refuses to be framed signs in, in a window of its own, as one
// that a redirect starts does; and a document is given up for silence, never for slowness.

#include "e2e_fixture.h"

namespace quillmoor::test {
namespace {

using namespace std::chrono_literals;

// The test build's wait for a sign of progress.
constexpr auto kDeadline = 8s;

class LaterNavigationTest : public DesktopTest {
 protected:
  std::string sign_in_title() const {
    return "localhost:" + std::to_string(remote->port()) + " \u2014 Sample sign-in";
  }

  // The loader over the frame, with neither the failure screen nor the application.
  static bool waits(AppProcess& app) {
    return app.page_eventually(
        "document.getElementById('loader') !== null && "
        "getComputedStyle(document.getElementById('error')).display === 'none' && "
        "!document.getElementById('app-frame').classList.contains('loaded')");
  }

  // Records in the page whether the failure screen ever shows from now on.
  static void record_failures(AppProcess& app) {
    app.value(
        "const error = document.getElementById('error');"
        "window.failureShown = false;"
        "const look = () => { if (error.style.display === 'flex') window.failureShown = true; };"
        "new MutationObserver(look).observe(error, {attributes: true});"
        "look();");
  }

  static std::string failure_lines(AppProcess& app) {
    const Json lines = app.eval(
        "return document.getElementById('error-advice').textContent + ' | ' + "
        "document.getElementById('error-reason').textContent;");
    return lines.value("ok", false) && lines["value"].is_string()
               ? lines["value"].get<std::string>()
               : lines.dump();
  }
};

TEST_F(LaterNavigationTest, AScriptThatSendsTheShownFrameToAProviderThatRefusesFramingSignsIn) {
  ASSERT_TRUE(start_remote());
  auto app = start_app();
  ASSERT_TRUE(app);
  ASSERT_TRUE(frame_loaded(*app)) << app->standard_error();
  ASSERT_TRUE(frame_ready());
  remote->drop_pending();
  // The application's own page sends its frame to the provider, as sign-in libraries do.
  in_frame("setTimeout(() => { location.href = '/later/sign-in-by-script'; }, 0); return true;");
  ASSERT_TRUE(remote->wait_line("request GET /provider", 15s));

  // Not an empty frame: the provider's page in a window of its own, the loader over the frame.
  ASSERT_TRUE(eventually([&] { return desktop->windows_titled(sign_in_title()).size() == 1; }, 20s))
      << app->standard_error();
  EXPECT_TRUE(waits(*app)) << app->standard_error();
  EXPECT_NE(app->standard_error().find("signs in at https://localhost:"), std::string::npos)
      << app->standard_error();

  // The provider returns by itself: the window goes, and the frame shows the application again,
  // signed in with the cookie that the return set.
  ASSERT_TRUE(eventually([&] { return desktop->windows_titled(sign_in_title()).empty(); }, 20s));
  ASSERT_TRUE(frame_loaded(*app)) << app->standard_error();
  ASSERT_TRUE(frame_ready());
  EXPECT_EQ(in_frame("return location.pathname;")["value"], "/");
  EXPECT_NE(in_frame("return document.cookie;")["value"].dump().find("sample_signed_in="),
            std::string::npos);
  EXPECT_EQ(app->value("return location.href;"), host_page_url());
  EXPECT_EQ(app->standard_error().find("did not load"), std::string::npos) << app->standard_error();
}

TEST_F(LaterNavigationTest, ADocumentThatKeepsArrivingIsNeverGivenUpAndOneThatStallsIs) {
  ASSERT_TRUE(start_remote());
  const struct {
    const char* home;
    bool loads;
  } cases[] = {
      {"/later/trickle", true},
      {"/later/stall", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.home);
    ASSERT_TRUE(remote->send(std::string("home ") + c.home));
    ASSERT_TRUE(remote->wait_line(std::string("ok home ") + c.home));
    const auto started = std::chrono::steady_clock::now();
    auto app = start_app();
    ASSERT_TRUE(app);
    record_failures(*app);
    if (c.loads) {
      // Longer in all than the wait for an answer, but never silent for as long.
      ASSERT_TRUE(app->page_eventually("document.getElementById('loader') === null", 40s))
          << app->standard_error();
      EXPECT_GT(std::chrono::steady_clock::now() - started, kDeadline + 2s);
      EXPECT_EQ(app->value("return window.failureShown;"), false);
      EXPECT_EQ(app->standard_error().find("did not load"), std::string::npos)
          << app->standard_error();
    } else {
      EXPECT_TRUE(app->page_eventually(
          "getComputedStyle(document.getElementById('error')).display === 'flex'", 30s))
          << app->standard_error();
      EXPECT_GE(std::chrono::steady_clock::now() - started, kDeadline);
      EXPECT_EQ(failure_lines(*app),
                "Please check your internet connection. | No answer within 8 seconds. Trying "
                "again in 5 s.");
      EXPECT_NE(app->standard_error().find("did not load: no-answer"), std::string::npos)
          << app->standard_error();
    }
    app->value("quillmoor.invoke('close_app');");
    ASSERT_TRUE(app->wait_exit(15s));
  }
}

}  // namespace
}  // namespace quillmoor::test
