// Every failure of the remote side ends on the failure screen with its reason, at once for a
// certain failure, and the window tries again by itself while it shows.

#include "e2e_fixture.h"

namespace quillmoor::test {
namespace {

using namespace std::chrono_literals;

// Shorter than the test build's 8 s wait for an answer: a failure shown within it was known.
constexpr auto kAtOnce = 6s;

class FailureScreenTest : public DesktopTest {
 protected:
  // The failure screen is up, its reason line beginning with `reason`, and the remote
  // application was never revealed.
  bool shows_failure(AppProcess& app, const std::string& reason,
                     std::chrono::milliseconds timeout = kAtOnce) {
    return app.page_eventually(
        "getComputedStyle(document.getElementById('error')).display === 'flex' && "
        "document.getElementById('error-reason').textContent.startsWith(" +
            Json(reason).dump() +
            ") && document.getElementById('loader').style.opacity !== '0' && "
            "!document.getElementById('app-frame').classList.contains('loaded')",
        timeout);
  }

  std::string reason_line(AppProcess& app) {
    const Json line = app.eval("return document.getElementById('error-reason').textContent;");
    return line.value("ok", false) && line["value"].is_string() ? line["value"].get<std::string>()
                                                                : line.dump();
  }

  std::string advice_line(AppProcess& app) {
    const Json line = app.eval("return document.getElementById('error-advice').textContent;");
    return line.value("ok", false) && line["value"].is_string() ? line["value"].get<std::string>()
                                                                : line.dump();
  }

  void try_again(AppProcess& app) { app.value("document.querySelector('.retry-btn').click();"); }

  static std::string bad_cert(const std::string& name, const char* part) {
    return std::string(QUILLMOOR_SAMPLE_APP_BAD_CERTS) + "/" + name + "." + part + ".pem";
  }
};

TEST_F(FailureScreenTest, ACertainFailureShowsAtOnceWithItsReasonAndTryAgainLoads) {
  ASSERT_TRUE(start_remote());
  // Whose failure it is says what the line above the reason asks of the user.
  constexpr const char* kNetwork = "Please check your internet connection.";
  constexpr const char* kServer = "The application's server could not show it.";
  const struct {
    const char* fault;  // nullptr: the server refuses connections
    const char* reason;
    const char* advice;
  } cases[] = {
      {nullptr, "The server could not be reached.", kNetwork},
      {"status 500", "The server answered with an error (HTTP 500).", kServer},
      {"status 404", "The server answered with an error (HTTP 404).", kServer},
      {"cut", "The connection ended before the page had arrived.", kNetwork},
      {"redirect-loop", "The server sent the page round in a loop.", kServer},
      {"xfo-deny", "The application does not allow itself to be shown here.", kServer},
      {"frame-ancestors-none", "The application does not allow itself to be shown here.", kServer},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault ? c.fault : "refused");
    ASSERT_TRUE(c.fault ? remote->set_fault(c.fault) : remote->set_mode("refuse"));
    auto app = start_app();
    ASSERT_TRUE(app);
    EXPECT_TRUE(shows_failure(*app, c.reason)) << reason_line(*app) << app->standard_error();
    EXPECT_EQ(advice_line(*app), c.advice);
    ASSERT_TRUE(remote->set_mode("serve"));
    ASSERT_TRUE(remote->set_fault("none"));
    try_again(*app);
    EXPECT_TRUE(frame_loaded(*app)) << app->standard_error();
    EXPECT_NE(app->standard_error().find("did not load"), std::string::npos);
    app->value("quillmoor.invoke('close_app');");
    ASSERT_TRUE(app->wait_exit(15s));
  }
}

TEST_F(FailureScreenTest, ACertificateThatIsNotValidFailsAtOnceAndWaitsForTryAgain) {
  const struct {
    const char* cert;
    const char* reason;
  } cases[] = {
      {"other-name", "The server's certificate is not valid for this address."},
      {"expired", "The server's certificate has expired."},
      {"untrusted", "The server's certificate is not trusted."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cert);
    remote =
        SampleApp::start(bad_cert(c.cert, "cert"), bad_cert(c.cert, "key"), QUILLMOOR_E2E_PORT);
    ASSERT_TRUE(remote);
    auto app = start_app();
    ASSERT_TRUE(app);
    EXPECT_TRUE(shows_failure(*app, c.reason)) << reason_line(*app) << app->standard_error();
    // Nothing counts down to a try of its own: it would meet the same certificate.
    EXPECT_EQ(reason_line(*app), c.reason);
    // Most often a captive portal or a proxy that reads the traffic, not the server.
    EXPECT_EQ(advice_line(*app), "Please check your internet connection.");
    remote.reset();
    ASSERT_TRUE(start_remote());
    try_again(*app);
    EXPECT_TRUE(frame_loaded(*app)) << app->standard_error();
    app->value("quillmoor.invoke('close_app');");
    ASSERT_TRUE(app->wait_exit(15s));
    remote.reset();
  }
}

TEST_F(FailureScreenTest, WhileItShowsTheWindowTriesAgainByItself) {
  ASSERT_TRUE(start_remote());
  ASSERT_TRUE(remote->set_mode("refuse"));
  auto app = start_app();
  ASSERT_TRUE(app);
  ASSERT_TRUE(shows_failure(*app, "The server could not be reached. Trying again in 5 s."))
      << reason_line(*app);
  // The server comes back: the application appears without a click, on the next try.
  ASSERT_TRUE(remote->set_mode("serve"));
  EXPECT_TRUE(frame_loaded(*app)) << app->standard_error();
}

}  // namespace
}  // namespace quillmoor::test
