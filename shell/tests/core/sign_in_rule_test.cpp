#include "shell/backend/sign_in_rule.h"

#include <gtest/gtest.h>

namespace shell {
namespace {

constexpr const char* kApp = "https://app.example";

TEST(SignInRule, OnlyTheFramesOwnDocumentSentToAnHttpsProviderOpensAWindowOnceAtATime) {
  using V = SignInVerdict;
  using By = RefusedBy;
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
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(decide_refused_document(c.refused), c.verdict);
  }
}

TEST(SignInRule, TheWindowIsDoneOnceItsPageIsBackOnTheApplicationsOrigin) {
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

}  // namespace
}  // namespace shell
