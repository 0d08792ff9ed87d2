// The web view cancels the frame's document in the same words whether the server sent it on from
// https to plain http or forbade the frame; the failure screen still names which, at once, with
// one line on standard error, and a signed-in user's own cookies decide what the server says.

#include <algorithm>

#include "e2e_fixture.h"

namespace quillmoor::test {
namespace {

using namespace std::chrono_literals;

// Shorter than the test build's 8 s wait for an answer: a failure shown within it was known.
constexpr auto kAtOnce = 6s;
constexpr const char* kInsecure =
    "The server sent the application to an address that is not secure.";
constexpr const char* kRefused = "The application does not allow itself to be shown here.";

class InsecureRedirectTest : public DesktopTest {
 protected:
  static bool shows_failure(AppProcess& app, const std::string& reason) {
    return app.page_eventually(
        "getComputedStyle(document.getElementById('error')).display === 'flex' && "
        "document.getElementById('error-reason').textContent === " +
            Json(reason).dump() +
            " && !document.getElementById('app-frame').classList.contains('loaded')",
        kAtOnce);
  }

  static std::string reason_line(AppProcess& app) {
    return app.eval("return document.getElementById('error-reason').textContent;").dump();
  }

  static std::vector<std::string> failure_lines(AppProcess& app) {
    std::vector<std::string> lines;
    std::string all = app.standard_error();
    for (size_t at = 0, end = 0; at < all.size(); at = end + 1) {
      end = std::min(all.find('\n', at), all.size());
      const std::string line = all.substr(at, end - at);
      if (line.find("did not load") != std::string::npos) lines.push_back(line);
    }
    return lines;
  }
};

TEST_F(InsecureRedirectTest, TheFailureScreenNamesARedirectToPlainHttpApartFromAFramingRefusal) {
  ASSERT_TRUE(start_remote());
  const struct {
    const char* what;
    const char* signed_out;  // the application's / sends a visitor without its cookie on
    const char* fault;
    const char* reason;
    const char* logged;
  } cases[] = {
      {"sent on to a provider over plain http", "http", "none", kInsecure, "insecure-redirect"},
      {"X-Frame-Options", "off", "xfo-deny", kRefused, "X-Frame-Options: DENY"},
      {"frame-ancestors", "off", "frame-ancestors-none", kRefused, "frame-ancestors 'none'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(remote->set_signed_out(c.signed_out));
    ASSERT_TRUE(remote->set_fault(c.fault));
    auto app = start_app();
    ASSERT_TRUE(app);
    EXPECT_TRUE(shows_failure(*app, c.reason)) << reason_line(*app) << app->standard_error();
    // Try Again onto a server that serves: the frame's load is the sentinel after which any
    // second verdict on the first try would have been told.
    ASSERT_TRUE(remote->set_signed_out("off"));
    ASSERT_TRUE(remote->set_fault("none"));
    app->value("document.querySelector('.retry-btn').click();");
    EXPECT_TRUE(frame_loaded(*app)) << app->standard_error();
    const auto lines = failure_lines(*app);
    ASSERT_EQ(lines.size(), 1u) << app->standard_error();
    EXPECT_NE(lines[0].find(c.logged), std::string::npos) << lines[0];
    app->value("quillmoor.invoke('close_app');");
    ASSERT_TRUE(app->wait_exit(15s));
  }
}

TEST_F(InsecureRedirectTest, TheSecondLookCarriesTheSignedInUsersCookies) {
  ASSERT_TRUE(start_remote());
  TempDir data;
  AppOptions options;
  options.data_home = data.file("data");
  {
    auto first = start_app(options);
    ASSERT_TRUE(first);
    ASSERT_TRUE(frame_loaded(*first));
    ASSERT_TRUE(frame_ready());
    // Signed in, as the sample provider's return leaves it: the application's / then answers
    // this user itself, and only a visitor without the cookie is sent on over plain http.
    const Json set = in_frame(
        "document.cookie = 'sample_signed_in=1; Path=/; Max-Age=600; Secure; SameSite=Lax';"
        "return document.cookie.includes('sample_signed_in');");
    ASSERT_EQ(set, (Json{{"ok", true}, {"value", true}}));
    first->value("quillmoor.invoke('close_app');");
    ASSERT_TRUE(first->wait_exit(15s));
  }
  ASSERT_TRUE(remote->set_signed_out("http"));
  ASSERT_TRUE(remote->set_fault("xfo-deny"));
  auto app = start_app(options);
  ASSERT_TRUE(app);
  EXPECT_TRUE(shows_failure(*app, kRefused)) << reason_line(*app) << app->standard_error();
  const auto lines = failure_lines(*app);
  ASSERT_EQ(lines.size(), 1u) << app->standard_error();
  EXPECT_NE(lines[0].find("X-Frame-Options: DENY"), std::string::npos) << lines[0];
}

}  // namespace
}  // namespace quillmoor::test
