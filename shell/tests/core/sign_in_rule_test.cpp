/*
 * Checks three decisions about signing in through a provider's page. The first judges a document
 * refused in the application's frame and says whether to open a sign-in window, wait for the open
 * one, report a loop or just refuse. The second tells from an address whether that window has
 * returned to the application's origin. The third rules on each navigation inside the window. All
 * three take plain values and keep no state between calls, so counts and open windows are passed
 * in.
 */
#include "shell/rules/sign_in_rule.h"

#include <gtest/gtest.h>

namespace shell {
namespace {

constexpr const char* kApp = "https://app.example";

TEST(SignInRule, OnlyTheFramesOwnDocumentSentToAnHttpsProviderOpensAWindowOnceAtATime) {
  using V = SignInVerdict;
  using By = RefusedBy;
  // Rows that leave out the trailing fields rely on their defaults: the frame's own document, no
  // sign-in window open, and a return count below the limit.
  const struct {
    const char* what;
    RefusedDocument refused;
    SignInVerdict verdict;
  } cases[] = {
      {"redirected to a provider",
       {kApp, "https://id.example/login?r=1", By::redirect},
       V::open_window},
      {"sent there by a script", {kApp, "https://id.example/login", By::script}, V::open_window},
      {"a provider on a port of its own",
       {kApp, "https://app.example:8443/sso", By::redirect},
       V::open_window},
      {"the application's own address refused",
       {kApp, "https://app.example/", By::first_request},
       V::refused},
      {"redirected within the application",
       {kApp, "https://app.example/login", By::redirect},
       V::refused},
      {"a link the user followed", {kApp, "https://id.example/login", By::link}, V::refused},
      {"a frame inside the application",
       {kApp, "https://id.example/login", By::redirect, false},
       V::refused},
      {"a provider over plain http", {kApp, "http://id.example/login", By::redirect}, V::refused},
      {"no URL at all", {kApp, "", By::redirect}, V::refused},
      {"not a web page", {kApp, "data:text/html,x", By::redirect}, V::refused},
      {"while a sign-in window is open",
       {kApp, "https://id.example/login", By::redirect, true, true},
       V::keep_waiting},
      {"back a few times within a minute",
       {kApp, "https://id.example/login", By::redirect, true, false, kSignInReturnsPerMinute - 1},
       V::open_window},
      {"back more often than that",
       {kApp, "https://id.example/login", By::redirect, true, false, kSignInReturnsPerMinute},
       V::looping},
  };
  // The limit is exclusive: one return fewer than kSignInReturnsPerMinute still opens a window,
  // and reaching it gives looping.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(decide_refused_document(c.refused), c.verdict);
  }
}

TEST(SignInRule, TheWindowIsDoneOnceItsPageIsBackOnTheApplicationsOrigin) {
  // Whole origins are compared, not text. Capitals in the host and an explicit 443 still match,
  // while another scheme or port does not, nor does a longer host that merely begins with
  // app.example.
  const struct {
    const char* url;
    bool back;
  } cases[] = {
      {"https://app.example/signed-in?code=1", true},
      {"https://APP.example:443/", true},
      {"https://id.example/login", false},
      {"http://app.example/", false},
      {"https://app.example:8443/", false},
      {"https://app.example.id.example/", false},
      {"about:blank", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(sign_in_came_back(kApp, c.url), c.back);
  }
  EXPECT_FALSE(sign_in_came_back("", "https://app.example/"));
}

TEST(SignInRule, OnceOpenTheWindowsPageNeverGoesToPlainHttp) {
  using K = NavigationKind;
  using F = NavigationFrame;
  using S = SignInStep;
  // The same address can be judged differently by frame. A data: document passes where the request
  // is marked as a frame's, but is refused once the response is known to be for the top page,
  // where only https and about:blank pass here.
  const struct {
    const char* what;
    NavigationRequest request;
    SignInStep step;
  } cases[] = {
      {"a link to another provider's page",
       {K::link, F::frame, "https://id2.example/next", true},
       S::go},
      {"a script's move to plain http",
       {K::script, F::frame, "http://id.example/login"},
       S::refuse},
      {"a click on a plain-http link", {K::link, F::frame, "http://id.example/", true}, S::refuse},
      {"a redirect's target, where the page really is",
       {K::response, F::top, "http://id.example/after"},
       S::refuse},
      {"the page, on https", {K::response, F::top, "https://id.example/after"}, S::go},
      {"the page, blank on its way", {K::response, F::top, "about:blank"}, S::go},
      {"the page, a document of no site",
       {K::response, F::top, "data:text/html,<form>"},
       S::refuse},
      {"the page, a local file", {K::response, F::top, "file:///etc/passwd"}, S::refuse},
      {"a frame's own generated document", {K::script, F::frame, "data:text/html,x"}, S::go},
      {"a frame's blank document", {K::script, F::frame, "about:blank"}, S::go},
      {"a frame's document written out", {K::script, F::frame, "data:text/html,<p>x</p>"}, S::go},
      {"HTTP in capitals is plain http", {K::script, F::frame, "HTTP://id.example/"}, S::refuse},
      {"no URL", {K::script, F::frame, ""}, S::refuse},
      {"a new window asked for by a link",
       {K::blank_target, F::frame, "http://elsewhere.example/", true},
       S::window_rule},
      {"a Ctrl click",
       {K::link_new_tab, F::frame, "https://elsewhere.example/", true},
       S::window_rule},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Requests for a new window are handed to the window rule before the scheme is looked at,
    // which is why the plain-http blank target gives window_rule and not refuse.
    EXPECT_EQ(decide_sign_in_navigation(c.request), c.step);
  }
}

}  // namespace
}  // namespace shell
