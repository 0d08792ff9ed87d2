/*
 * Checks the rules behind a frame load without a network or a real clock. What a request met is
 * judged as waiting, loaded or failed, and a cancel before any response is explained from what a
 * second look at the address found. A failure then gets a time for the next try, or none when it
 * will not heal. The recovery tests pass each time in themselves and follow the order the class
 * expects: a try, then its failure or its success, then the next try.
 */
#include "frame_load.h"

#include <gtest/gtest.h>

#include "frame_recovery.h"

namespace shell {
namespace {

using State = FrameVerdict::State;
using namespace std::chrono_literals;

TEST(FrameDocument, IsJudgedOnWhatItsRequestMet) {
  // The cases also fix which sign wins. An error status fails before the body is in (404 with
  // false), while a 200 still waits for its end. The cut-off flag outweighs a request that
  // finished, and the plain http flag outweighs the error beside it. A cancel means refused
  // framing where there was no response; after a 200 it is just other.
  const struct {
    const char* what;
    // In order: the status, empty before a response; whether the request finished; its error;
    // whether the body was cut off; whether it was sent on to plain http.
    FrameDocumentSeen seen;
    State state;
    FrameFailure failure;
  } cases[] = {
      {"nothing yet", {}, State::waiting, {}},
      {"a response, its body on the way", {200, false, LoadError::none}, State::waiting, {}},
      {"a whole page", {200, true, LoadError::none}, State::loaded, {}},
      {"a whole page after a redirect", {302, true, LoadError::none}, State::loaded, {}},
      {"refused, or no route",
       {{}, false, LoadError::unreachable},
       State::failed,
       FrameFailure::unreachable},
      {"a certificate for another name",
       {{}, false, LoadError::certificate_name},
       State::failed,
       FrameFailure::certificate_name},
      {"an expired certificate",
       {{}, false, LoadError::certificate_expired},
       State::failed,
       FrameFailure::certificate_expired},
      {"an unknown authority",
       {{}, false, LoadError::certificate_untrusted},
       State::failed,
       FrameFailure::certificate_untrusted},
      {"a server error, body and all",
       {500, true, LoadError::none},
       State::failed,
       FrameFailure::http_error},
      {"not found, as soon as it is said",
       {404, false, LoadError::none},
       State::failed,
       FrameFailure::http_error},
      {"cut off half way", {200, false, LoadError::other}, State::failed, FrameFailure::cut_off},
      {"cut off, though its request ended as a whole one does",
       {200, true, LoadError::none, true},
       State::failed,
       FrameFailure::cut_off},
      {"redirected round in a loop",
       {{}, false, LoadError::too_many_redirects},
       State::failed,
       FrameFailure::redirect_loop},
      {"refused by its own framing rules",
       {{}, false, LoadError::cancelled},
       State::failed,
       FrameFailure::framing_refused},
      {"sent on from https to plain http, which may not be framed",
       {{}, false, LoadError::cancelled, false, true},
       State::failed,
       FrameFailure::insecure_redirect},
      {"sent on to plain http, then any other error",
       {{}, false, LoadError::other, false, true},
       State::failed,
       FrameFailure::insecure_redirect},
      {"cancelled after its response",
       {200, false, LoadError::cancelled},
       State::failed,
       FrameFailure::other},
      {"any other error before a response",
       {{}, false, LoadError::other},
       State::failed,
       FrameFailure::other},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const FrameVerdict verdict = judge_frame_document(c.seen);
    EXPECT_EQ(verdict.state, c.state);
    // The failure is compared for failed verdicts alone. In the waiting and loaded cases the
    // table's {} is a filler, and nothing is promised about the verdict's own value.
    if (c.state == State::failed) {
      EXPECT_EQ(failure_name(verdict.failure), failure_name(c.failure));
    }
  }
  EXPECT_EQ(judge_frame_document({503, false, LoadError::none}).status, 503);
  EXPECT_EQ(failure_reason(FrameFailure::http_error, 503),
            "The server answered with an error (HTTP 503).");
}

TEST(FrameDocument, ACancelBeforeAnyResponseIsExplainedByTheSecondLook) {
  // Builds a second look that got an answer. The last case uses a bare SecondLook{} for one that
  // got none.
  const auto answered = [](int status, std::string location, std::string xfo = "",
                           std::string csp = "") {
    return SecondLook{true, status, std::move(location), std::move(xfo), std::move(csp)};
  };
  // A step down takes three things at once: a redirect status, an asked address on https, and a
  // Location whose own scheme is http in any case. "/login" and "//id.example/login" take the
  // scheme of the asked address and so stay on https, while 200 and 304 ignore their Location
  // altogether.
  const struct {
    const char* what;
    const char* asked;
    SecondLook look;
    FrameFailure failure;
    // The plain http address the frame was sent to, spelled as the server sent it. It stays empty
    // when the cause is refused framing.
    const char* sent_to;
    // A part of the detail text, so the wording around it can change without breaking the case.
    const char* detail_has;
  } cases[] = {
      {"sent on to plain http", "https://app.example/", answered(302, "http://id.example/login"),
       FrameFailure::insecure_redirect, "http://id.example/login", "http://id.example/login"},
      {"for good, the scheme in capitals", "https://app.example/",
       answered(301, "HTTP://app.example/"), FrameFailure::insecure_redirect, "HTTP://app.example/",
       "HTTP://app.example/"},
      {"with 307 and 308 too", "https://app.example/", answered(308, "http://app.example/"),
       FrameFailure::insecure_redirect, "http://app.example/", "sent on"},
      {"sent on over https: the frame would have followed", "https://app.example/",
       answered(302, "https://id.example/login"), FrameFailure::framing_refused, "",
       "https://id.example/login"},
      {"a relative Location stays on https", "https://app.example/", answered(302, "/login"),
       FrameFailure::framing_refused, "", "/login"},
      {"a scheme-relative Location stays on https", "https://app.example/",
       answered(302, "//id.example/login"), FrameFailure::framing_refused, "", "//id.example"},
      {"a Location outside a redirect sends nowhere", "https://app.example/",
       answered(200, "http://id.example/", "DENY"), FrameFailure::framing_refused, "",
       "X-Frame-Options: DENY"},
      {"not modified has no target", "https://app.example/", answered(304, "http://id.example/"),
       FrameFailure::framing_refused, "", "304"},
      {"plain http sent on to plain http is no step down", "http://app.example/",
       answered(302, "http://app.example/login"), FrameFailure::framing_refused, "", "sent on"},
      {"X-Frame-Options", "https://app.example/", answered(200, "", "SAMEORIGIN"),
       FrameFailure::framing_refused, "", "X-Frame-Options: SAMEORIGIN"},
      {"frame-ancestors, in any case", "https://app.example/",
       answered(200, "", "", "default-src 'self'; Frame-Ancestors 'none'"),
       FrameFailure::framing_refused, "", "Frame-Ancestors 'none'"},
      {"frame-ancestors named over X-Frame-Options", "https://app.example/",
       answered(200, "", "SAMEORIGIN", "frame-ancestors 'none'"), FrameFailure::framing_refused, "",
       "frame-ancestors 'none'"},
      {"no rule seen: the web view's own reason stands", "https://app.example/",
       answered(200, "", "", "default-src 'self'"), FrameFailure::framing_refused, "",
       "no rule against framing"},
      {"no answer in time", "https://app.example/", SecondLook{}, FrameFailure::framing_refused, "",
       "no answer"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const CancelCause cause = cause_of_cancel(c.asked, c.look);
    EXPECT_EQ(failure_name(cause.failure), failure_name(c.failure));
    EXPECT_EQ(cause.sent_to, c.sent_to);
    EXPECT_NE(cause.detail.find(c.detail_has), std::string::npos) << cause.detail;
  }
}

TEST(FrameRecovery, BacksOffToOnceAMinuteAndToOnceAMinuteOutOfSight) {
  // In sight the delay doubles from 5 s and is capped at a minute: 5, 10, 20, 40, then 60 where
  // doubling would give 80. Out of sight it is a minute from the first failure on.
  const struct {
    int failures;
    bool in_sight;
    std::chrono::seconds delay;
  } cases[] = {{1, true, 5s},  {2, true, 10s},  {3, true, 20s},  {4, true, 40s},  {5, true, 60s},
               {9, true, 60s}, {1, false, 60s}, {4, false, 60s}, {12, false, 60s}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.failures) + (c.in_sight ? " in sight" : " out of sight"));
    EXPECT_EQ(retry_delay(c.failures, c.in_sight), c.delay);
  }
}

TEST(FrameRecovery, TriesAgainOnAScheduleThatTheUserStartsOver) {
  // The clock's epoch serves as a fixed start, so the expected times are exact sums and not
  // readings of a real clock.
  const FrameRecovery::Clock::time_point t0{};
  FrameRecovery recovery;
  recovery.tried(false, t0);
  // The delay counts from the failure, not from the start of its try: 1 + 5 = 6 s. The next two
  // give 7 + 10 = 17 and 18 + 20 = 38, so a different kind of failure does not start the count
  // over.
  EXPECT_EQ(recovery.failed(FrameFailure::unreachable, t0 + 1s, true), t0 + 6s);
  recovery.tried(false, t0 + 6s);
  EXPECT_EQ(recovery.failed(FrameFailure::unreachable, t0 + 7s, true), t0 + 17s);
  recovery.tried(false, t0 + 17s);
  EXPECT_EQ(recovery.failed(FrameFailure::http_error, t0 + 18s, true), t0 + 38s);
  // Try Again: the backoff starts over.
  recovery.tried(true, t0 + 20s);
  // The user's try at 20 s came before the planned one at 38 s and cleared the count, so this is a
  // first failure again: 21 + 5 = 26.
  EXPECT_EQ(recovery.failed(FrameFailure::unreachable, t0 + 21s, true), t0 + 26s);
  // Loaded: so does the next failure's.
  recovery.tried(false, t0 + 26s);
  recovery.loaded();
  EXPECT_FALSE(recovery.failing());
  // Without loaded() this would be the second failure in a row and give 110 s.
  EXPECT_EQ(recovery.failed(FrameFailure::cut_off, t0 + 100s, true), t0 + 105s);
}

TEST(FrameRecovery, WaitsForTheUserWhenTheFailureWillNotHeal) {
  const FrameRecovery::Clock::time_point t0{};
  for (FrameFailure failure :
       {FrameFailure::certificate_name, FrameFailure::certificate_expired,
        FrameFailure::certificate_untrusted, FrameFailure::framing_refused,
        FrameFailure::insecure_redirect, FrameFailure::sign_in_left, FrameFailure::sign_in_loop}) {
    SCOPED_TRACE(failure_name(failure));
    FrameRecovery recovery;
    recovery.tried(false, t0);
    EXPECT_EQ(recovery.failed(failure, t0 + 1s, true), std::nullopt);
    // A network that comes back does not help either, since the fault lies elsewhere. The recovery
    // still counts as failing, so the absence of a planned try must not be read as success.
    EXPECT_EQ(recovery.network_back(t0 + 2s, true), std::nullopt);
    EXPECT_TRUE(recovery.failing());
  }
}

TEST(FrameRecovery, TriesAtOnceWhenTheNetworkComesBackButOutOfSightOnceAMinute) {
  const FrameRecovery::Clock::time_point t0{};
  FrameRecovery recovery;
  EXPECT_EQ(recovery.network_back(t0, true), std::nullopt) << "nothing failed";
  recovery.tried(false, t0);
  recovery.failed(FrameFailure::unreachable, t0 + 1s, true);
  EXPECT_EQ(recovery.network_back(t0 + 3s, true), t0 + 3s);
  // Out of sight the minute runs from the last try at t0, not from the failure at 1 s, which would
  // give 61 s.
  EXPECT_EQ(recovery.network_back(t0 + 3s, false), t0 + 60s);
  // The minute since the last try has already passed, so the answer is now and not a time in the
  // past.
  EXPECT_EQ(recovery.network_back(t0 + 90s, false), t0 + 90s);
  recovery.tried(false, t0 + 90s);
  // tried() marks a request as running. Until failed() is called for it there is no planned try to
  // bring forward.
  EXPECT_EQ(recovery.network_back(t0 + 91s, true), std::nullopt) << "a try is under way";
}

}  // namespace
}  // namespace shell
