/*
 * Drives a FrameWatch by hand and checks what it tells the page, logs and schedules.
 * document_replaced starts a page's document, reports of the frame's requests come in by id, and
 * the watch answers through its delegate with messages, one timer, phases and sign-in windows. The
 * watch does not load anything itself: it tells the page "retry" or "signed-in", and the tests
 * then play the page's new load as a request with a new id. Time moves just where a test moves it,
 * so a wait of a minute costs nothing.
 */
#include "frame_watch.h"

#include <gtest/gtest.h>

#include "shell/rules/sign_in_rule.h"

#include <algorithm>
#include <vector>

namespace shell {
namespace {

using namespace std::chrono_literals;
using Kind = FrameRequestReport::Kind;

// A watch on a fake clock, with its one timer, what it told the page and what it logged.
struct Watched final : FrameWatchDelegate {
  Clock::time_point clock{};
  std::optional<std::chrono::milliseconds> timer;
  Clock::time_point armed{};  // when the timer was last set
  bool in_sight = true;
  std::vector<Json> told;
  std::vector<std::string> logged;
  std::vector<std::string> sign_ins;  // where the sign-in windows opened
  std::vector<std::string> phases;    // as the window was told them: "loading", "failed: <why>"
  // Declared after the fields above because it is handed *this: they are built before it and
  // destroyed after it, so a call from the watch finds them alive. The 8000ms is how long a
  // document may stay silent.
  FrameWatch watch{"https://app.example/", 8000ms, *this};

  Clock::time_point now() override { return clock; }
  // An empty value takes the timer away, and a new one replaces the old. The time of setting is
  // kept because run() works out from it when the timer is due.
  void set_timer(std::optional<std::chrono::milliseconds> after) override {
    armed = clock;
    timer = after;
  }
  bool window_in_sight() override { return in_sight; }
  void tell_page(const Json& message) override { told.push_back(message); }
  void log(const std::string& line) override { logged.push_back(line); }
  void show_phase(FramePhase phase, const std::string& why) override {
    phases.push_back(phase == FramePhase::loading  ? "loading"
                     : phase == FramePhase::loaded ? "loaded"
                                                   : "failed: " + why);
  }
  void open_sign_in(const std::string& url) override { sign_ins.push_back(url); }

  // Plays one request: its start, then the given reports stamped with its id. The list is taken by
  // value since the ids are written into it, which lets shared reports such as kOk go without one.
  void request(std::uint64_t id, std::vector<FrameRequestReport> reports) {
    watch.report({Kind::started, id});
    for (auto& r : reports) {
      r.request = id;
      watch.report(r);
    }
  }
  // Lets the armed timer run out.
  void wait() {
    // A failed ASSERT leaves this helper but not the test that called it.
    ASSERT_TRUE(timer);
    // Adds the whole delay as it was set, not what is left of it. A test that has moved the clock
    // since then would overshoot.
    clock += *timer;
    // Cleared before the call, because timer_fired may set a new timer and that one has to
    // survive.
    timer.reset();
    watch.timer_fired();
  }
  Json last() const { return told.empty() ? Json() : told.back(); }
};

// The 0 is a place for the request's id, which request() fills in.
const FrameRequestReport kOk{Kind::response, 0, 200};
const FrameRequestReport kDone{Kind::finished};
FrameRequestReport failed(LoadError error) {
  return {Kind::failed, 0, 0, error, "the platform's words"};
}
// Sent on to `url`, which refused to be framed.
FrameRequestReport refused_at(const std::string& url) {
  // The closing true says that a redirect led to `url`. The watch needs it to tell an address the
  // frame was sent to from the one it asked for.
  return {Kind::failed, 0, 0, LoadError::cancelled, "", url, true};
}
// Another host than the watched application, over https: a refusal there is answered with a
// sign-in window.
const std::string kProvider = "https://id.example/login";

TEST(FrameWatch, TellsThePageOnceTheDocumentHasArrivedAndThenWatchesNoMore) {
  Watched w;
  w.watch.document_replaced(false);
  EXPECT_EQ(w.timer, 8000ms) << "the no-answer delay";
  w.request(7, {kOk});
  EXPECT_TRUE(w.told.empty()) << "the body is still on its way";
  w.watch.report({Kind::finished, 7});
  // Comparing the whole list also shows that the page was told nothing else on the way.
  EXPECT_EQ(w.told, (std::vector<Json>{{{"attempt", 1}, {"state", "loaded"}}}));
  EXPECT_EQ(w.timer, std::nullopt);
  // The application's own requests for its address afterwards are its own affair.
  w.request(8, {failed(LoadError::unreachable)});
  EXPECT_EQ(w.told.size(), 1u);
  EXPECT_TRUE(w.logged.empty());
}

// What the window tells a screen reader: each try, and how it ended.
TEST(FrameWatch, TellsTheWindowEachTryAndItsVerdict) {
  Watched w;
  w.watch.document_replaced(false);
  w.request(1, {failed(LoadError::unreachable)});
  ASSERT_EQ(w.phases.size(), 2u);
  EXPECT_EQ(w.phases[0], "loading");
  // The window gets the same reason as the page, so a screen reader says what the failure screen
  // shows.
  EXPECT_EQ(w.phases[1], "failed: " + w.last().value("reason", std::string("?")));
  // Try Again, which loads and arrives.
  w.request(2, {kOk, kDone});
  EXPECT_EQ(w.phases, (std::vector<std::string>{w.phases[0], w.phases[1], "loading", "loaded"}));
  // The application's own requests afterwards say nothing.
  w.request(3, {failed(LoadError::unreachable)});
  EXPECT_EQ(w.phases.size(), 4u);
}

TEST(FrameWatch, AFailureIsToldWithItsReasonAndTriedAgainOnTheBackoff) {
  Watched w;
  w.watch.document_replaced(false);
  w.request(1, {failed(LoadError::unreachable)});
  // The whole message is compared, so an extra or a missing key fails too. retryIn is in seconds.
  EXPECT_EQ(w.last(), (Json{{"attempt", 1},
                            {"state", "failed"},
                            {"failure", "unreachable"},
                            {"reason", "The server could not be reached."},
                            {"advice", "Please check your internet connection."},
                            {"retryIn", 5}}));
  ASSERT_EQ(w.logged.size(), 1u);
  EXPECT_EQ(w.logged[0],
            "the application at https://app.example/ did not load: unreachable (the platform's "
            "words)");
  w.wait();
  // The timer does not start a load, it asks the page for one. The attempt therefore stays 1 until
  // the page's new request starts.
  EXPECT_EQ(w.last(), (Json{{"attempt", 1}, {"state", "retry"}}));
  // The page's try: the old request is cancelled on the way, which is no verdict.
  w.watch.report({Kind::failed, 1, 0, LoadError::cancelled});
  // The status alone is enough for the verdict, and no finished report follows.
  w.request(2, {{Kind::response, 0, 503}});
  EXPECT_EQ(w.last()["failure"], "http-error");
  EXPECT_EQ(w.last()["reason"], "The server answered with an error (HTTP 503).");
  // The second failure in a row, so 10 s instead of 5. The retry the watch asked for does not
  // clear the count.
  EXPECT_EQ(w.last()["retryIn"], 10);
  EXPECT_EQ(w.logged.size(), 2u);
  w.wait();
  w.request(3, {kOk, kDone});
  EXPECT_EQ(w.last(), (Json{{"attempt", 3}, {"state", "loaded"}}));
}

TEST(FrameWatch, TryAgainStartsTheBackoffOverAndACertificateWaitsForIt) {
  Watched w;
  w.watch.document_replaced(false);
  w.request(1, {failed(LoadError::unreachable)});
  // Letting the timer run out makes the next request one the watch asked for, which is why the
  // backoff goes on to 10 below.
  w.wait();
  w.request(2, {failed(LoadError::unreachable)});
  EXPECT_EQ(w.last()["retryIn"], 10);
  // Try Again, before the timer: a request the watch did not ask for.
  w.request(3, {failed(LoadError::unreachable)});
  // Request 3 started while the retry timer was still running, so it is taken for the user's. A
  // third failure in a row would have given 20.
  EXPECT_EQ(w.last()["retryIn"], 5);
  w.wait();
  w.request(4, {failed(LoadError::certificate_name)});
  EXPECT_EQ(w.last()["retryIn"], nullptr);
  EXPECT_EQ(w.last()["reason"], "The server's certificate is not valid for this address.");
  EXPECT_EQ(w.timer, std::nullopt);
  w.watch.network_back();
  EXPECT_EQ(w.timer, std::nullopt) << "it will not heal";
}

TEST(FrameWatch, NoAnswerFailsButALateDocumentStillArrives) {
  Watched w;
  w.watch.document_replaced(false);
  w.watch.report({Kind::started, 1});
  // This runs out the no-answer wait of 8 s, not a retry.
  w.wait();
  EXPECT_EQ(w.last()["failure"], "no-answer");
  EXPECT_EQ(w.last()["retryIn"], 5);
  w.watch.report({Kind::response, 1, 200});
  w.watch.report({Kind::finished, 1});
  // Giving up did not drop request 1. Its late end replaces the failure, still as attempt 1, and
  // takes away the retry that would have loaded the frame again over a page already there.
  EXPECT_EQ(w.last(), (Json{{"attempt", 1}, {"state", "loaded"}}));
  EXPECT_EQ(w.timer, std::nullopt);
}

TEST(FrameWatch, TheUsersTryAfterNoAnswerIsNoRefusalToBeFramed) {
  Watched w;
  w.watch.document_replaced(false);
  w.watch.report({Kind::started, 1});
  w.wait();
  // Once the watch has given up on a request, its cancel is taken as a side effect of the next
  // try. Judged by itself, a cancel before any response would read as refused framing.
  w.watch.report({Kind::failed, 1, 0, LoadError::cancelled});
  w.watch.report({Kind::started, 2});
  EXPECT_EQ(w.last()["failure"], "no-answer");
  EXPECT_EQ(w.logged.size(), 1u);
  // Cancelled before its response, with nobody trying again: the framing rules refused it.
  w.watch.report({Kind::failed, 2, 0, LoadError::cancelled});
  EXPECT_EQ(w.last()["failure"], "framing-refused");
  EXPECT_EQ(w.last()["attempt"], 2);
}

TEST(FrameWatch, OutOfSightItTriesOnceAMinuteAndTheNetworkBringsTheTryForward) {
  Watched w;
  w.in_sight = false;
  w.watch.document_replaced(false);
  w.request(1, {failed(LoadError::unreachable)});
  EXPECT_EQ(w.last()["retryIn"], 60);
  EXPECT_EQ(w.timer, 60000ms);
  w.in_sight = true;
  w.clock += 2s;
  w.watch.network_back();
  // In sight again and with the network back, the try is due now, not after the 58 s left of the
  // minute.
  EXPECT_EQ(w.timer, 0ms) << "at once";
  w.wait();
  EXPECT_EQ(w.last()["state"], "retry");
}

TEST(FrameWatch, AGaveUpPageFailsAtOnceAndIsTriedAgainLater) {
  Watched w;
  // The true reports a page that was given up, which is a failure without any request. The attempt
  // is 0 because no load has started under this document, and the first request afterwards becomes
  // attempt 1.
  w.watch.document_replaced(true);
  EXPECT_EQ(w.last()["attempt"], 0);
  EXPECT_EQ(w.last()["failure"], "crashed");
  EXPECT_EQ(w.last()["retryIn"], 5);
  w.wait();
  EXPECT_EQ(w.last(), (Json{{"attempt", 0}, {"state", "retry"}}));
  w.request(1, {kOk, kDone});
  EXPECT_EQ(w.last(), (Json{{"attempt", 1}, {"state", "loaded"}}));
}

}  // namespace
}  // namespace shell

namespace shell {
namespace {

TEST(FrameWatch, AProviderThatRefusesToBeFramedSignsInInAWindowAndTheFrameLoadsWhereItCameBack) {
  Watched w;
  w.watch.document_replaced(false);
  w.request(1, {refused_at(kProvider)});
  EXPECT_EQ(w.sign_ins, std::vector<std::string>{kProvider});
  EXPECT_EQ(w.last(), (Json{{"attempt", 1}, {"state", "sign-in"}}));
  EXPECT_EQ(w.timer, std::nullopt) << "the sign-in takes as long as it takes";
  // The host page loads the frame again meanwhile (a new document of its own): the open
  // window goes on.
  w.watch.document_replaced(false);
  w.request(2, {refused_at(kProvider)});
  EXPECT_EQ(w.sign_ins.size(), 1u);
  EXPECT_EQ(w.timer, std::nullopt);
  // The address the window came back to is passed on to the page, which is to load the frame
  // there.
  w.watch.sign_in_ended("https://app.example/home");
  EXPECT_EQ(w.last(),
            (Json{{"attempt", 1}, {"state", "signed-in"}, {"url", "https://app.example/home"}}));
  w.request(3, {kOk, kDone});
  // The new document began its own count, so request 2 was its attempt 1 and this one is attempt
  // 2.
  EXPECT_EQ(w.last(), (Json{{"attempt", 2}, {"state", "loaded"}}));
}

TEST(FrameWatch, ClosingTheSignInWindowFailsUntilTryAgainWhichSignsInAgain) {
  Watched w;
  w.watch.document_replaced(false);
  w.request(1, {refused_at(kProvider)});
  // No address means that the window went away without coming back to the application.
  w.watch.sign_in_ended(std::nullopt);
  EXPECT_EQ(w.last(), (Json{{"attempt", 1},
                            {"state", "failed"},
                            {"failure", "sign-in-left"},
                            {"reason", "Sign-in was not completed."},
                            {"advice", "Sign in to go on."},
                            {"retryIn", nullptr}}));
  EXPECT_EQ(w.timer, std::nullopt);
  // With no window open any more, a second end must not send a second failure. The page has been
  // told "sign-in" and "failed", and it stays at those two.
  w.watch.sign_in_ended(std::nullopt);
  EXPECT_EQ(w.told.size(), 2u) << "it ended once";
  // No retry was planned after the closed window, so this request counts as the user's and may
  // open a window again.
  w.request(2, {refused_at(kProvider)});
  EXPECT_EQ(w.sign_ins.size(), 2u);
  EXPECT_EQ(w.last(), (Json{{"attempt", 2}, {"state", "sign-in"}}));
}

TEST(FrameWatch, WhatNoSignInCanMendFailsAsARefusalToBeFramed) {
  // Both refusals are the application's own: one at its own host after a redirect, one at its own
  // address without any. A sign-in window would just show the same application, so none opens.
  for (const auto& report : {refused_at("https://app.example/login"),
                             FrameRequestReport{Kind::failed, 0, 0, LoadError::cancelled, "",
                                                "https://app.example/", false}}) {
    SCOPED_TRACE(report.url);
    Watched w;
    w.watch.document_replaced(false);
    w.request(1, {report});
    EXPECT_TRUE(w.sign_ins.empty());
    EXPECT_EQ(w.last()["failure"], "framing-refused");
  }
}

TEST(FrameWatch, ARedirectToPlainHttpFailsWithAReasonOfItsOwn) {
  // A redirect to plain http fails wherever it leads, to a provider or back to the application,
  // with the scheme in any case. It is checked ahead of the sign-in, so a provider on plain http
  // gets no window.
  struct Case {
    FrameRequestReport report;
    const char* failure;
  } cases[] = {
      {refused_at("http://id.example/login"), "insecure-redirect"},
      {refused_at("http://app.example/"), "insecure-redirect"},
      {refused_at("HTTP://app.example/"), "insecure-redirect"},
      // The frame's own address on plain http was asked for, not sent to: no redirect of https.
      {FrameRequestReport{Kind::failed, 0, 0, LoadError::cancelled, "", "http://app.example/",
                          false},
       "framing-refused"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.report.url);
    Watched w;
    w.watch.document_replaced(false);
    w.request(1, {c.report});
    EXPECT_TRUE(w.sign_ins.empty());
    EXPECT_EQ(w.last()["failure"], c.failure);
    EXPECT_EQ(w.last()["retryIn"], nullptr) << "a server's setting does not mend by itself";
  }
}

// Cancelled before any response at `url`, and what a second look there found.
FrameRequestReport cancelled_at(const std::string& url, bool redirected, SecondLook look) {
  // Like refused_at, but the redirect is the caller's choice and a second look comes along to
  // explain the cancel.
  FrameRequestReport report{Kind::failed, 0, 0, LoadError::cancelled, "Load request cancelled", url,
                            redirected};
  report.second_look = std::move(look);
  return report;
}

TEST(FrameWatch, ACancelIsToldOnceWithTheReasonItsSecondLookFound) {
  // Where the cancel happened decides what the second look is for. At the application's own
  // address it supplies the reason for the failure. At a provider reached over https the sign-in
  // goes ahead, although the look found "DENY" there.
  const struct {
    const char* what;
    FrameRequestReport report;
    const char* state;
    // Null for the sign-in case, which skips the checks on the failure and on retryIn.
    const char* failure;
    std::vector<std::string> sign_ins;
    // A part of one log line. It may be in any of them, so the check does not depend on how many
    // lines a case writes.
    const char* logged;
  } cases[] = {
      {"the application itself sends the frame on to plain http",
       cancelled_at("https://app.example/", false, {true, 302, "http://app.example/"}),
       "failed",
       "insecure-redirect",
       {},
       "sent on to http://app.example/"},
      {"its provider is on plain http: no sign-in window for it",
       cancelled_at("https://app.example/", false, {true, 302, "http://id.example/login"}),
       "failed",
       "insecure-redirect",
       {},
       "http://id.example/login"},
      {"a provider over https that forbids the frame still signs in",
       cancelled_at(kProvider, true, {true, 200, "", "DENY"}),
       "sign-in",
       nullptr,
       {kProvider},
       "signs in at https://id.example/login"},
      {"the application forbids the frame",
       cancelled_at("https://app.example/", false, {true, 200, "", "", "frame-ancestors 'none'"}),
       "failed",
       "framing-refused",
       {},
       "frame-ancestors 'none'"},
      {"no answer to the second look",
       cancelled_at("https://app.example/", false, {}),
       "failed",
       "framing-refused",
       {},
       "no answer"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Watched w;
    w.watch.document_replaced(false);
    w.request(1, {c.report});
    ASSERT_EQ(w.told.size(), 1u) << "told once, with the final reason";
    EXPECT_EQ(w.last()["state"], c.state);
    if (c.failure) {
      EXPECT_EQ(w.last()["failure"], c.failure);
      EXPECT_EQ(w.last()["retryIn"], nullptr);
    }
    EXPECT_EQ(w.sign_ins, c.sign_ins);
    const bool logged = std::any_of(w.logged.begin(), w.logged.end(), [&](const std::string& l) {
      return l.find(c.logged) != std::string::npos;
    });
    EXPECT_TRUE(logged) << (w.logged.empty() ? "" : w.logged.back());
  }
}

TEST(FrameWatch, ASecondLookThatComesBackAfterTheNextTryIsNotAboutIt) {
  Watched w;
  w.watch.document_replaced(false);
  w.request(1, {});
  // The page tries again while the first request's second look is still out.
  w.watch.report({Kind::started, 2});
  auto late = cancelled_at("https://app.example/", false, {true, 302, "http://x.example/"});
  // The report carries the old id while request 2 is under way. Matched to the running request, it
  // would fail a healthy try as an insecure redirect.
  late.request = 1;
  w.watch.report(late);
  EXPECT_TRUE(w.told.empty());
  w.watch.report(FrameRequestReport{Kind::response, 2, 200});
  w.watch.report(FrameRequestReport{Kind::finished, 2});
  EXPECT_EQ(w.last(), (Json{{"attempt", 2}, {"state", "loaded"}}));
}

TEST(FrameWatch, AProviderThatKeepsSendingTheFrameBackEndsOnTheFailureScreen) {
  Watched w;
  w.watch.document_replaced(false);
  std::uint64_t id = 0;
  // Each round takes 5 s, so the returns fall within one minute for a small limit. A limit much
  // above twelve would need shorter rounds here.
  for (int i = 0; i < kSignInReturnsPerMinute; ++i) {
    w.request(++id, {refused_at(kProvider)});
    w.clock += 5s;
    w.watch.sign_in_ended("https://app.example/");
  }
  EXPECT_EQ(w.sign_ins.size(), static_cast<size_t>(kSignInReturnsPerMinute));
  // The same refusal as before, but the limit is used up: no window opens, and the page gets a
  // failure in place of another round.
  w.request(++id, {refused_at(kProvider)});
  EXPECT_EQ(w.sign_ins.size(), static_cast<size_t>(kSignInReturnsPerMinute));
  EXPECT_EQ(w.last()["failure"], "sign-in-loop");
  EXPECT_EQ(w.last()["retryIn"], nullptr) << "trying again by itself would only go round again";
  // Try Again starts over.
  w.request(++id, {refused_at(kProvider)});
  // The loop failure planned no retry, so this request is the user's. It clears the counted
  // returns and one more window may open.
  EXPECT_EQ(w.sign_ins.size(), static_cast<size_t>(kSignInReturnsPerMinute) + 1);
  // Returns older than a minute no longer count.
  Watched slow;
  slow.watch.document_replaced(false);
  // At one return every 30 s just two or three fit in a minute. The loop goes two rounds past the
  // limit without meeting it, which holds as long as the limit is larger than that.
  for (int i = 0; i < kSignInReturnsPerMinute + 2; ++i) {
    slow.request(++id, {refused_at(kProvider)});
    slow.clock += 30s;
    slow.watch.sign_in_ended("https://app.example/");
  }
  EXPECT_EQ(slow.sign_ins.size(), static_cast<size_t>(kSignInReturnsPerMinute) + 2);
}

}  // namespace
}  // namespace shell

namespace shell {
namespace {

// What the watch reports of a request, at a time since the page's document began.
struct At {
  std::chrono::milliseconds at;
  FrameRequestReport report;
};

// Runs the reports on the watch's clock, letting its timer run out between them; when the page was
// told that nothing came (the no-answer failure), and what it was told last.
struct Outcome {
  // Counted from the start of the run, and empty when the page was not told of a no-answer
  // failure.
  std::optional<std::chrono::milliseconds> gave_up;
  Json last;
};
Outcome run(const std::vector<At>& reports, std::chrono::milliseconds until) {
  Watched w;
  const auto start = w.clock;
  Outcome result;
  // Fires each timer due up to and including `t`, in a loop because a fired timer may set the next
  // one: the no-answer failure at 8 s sets a retry for 13 s. The due time comes from when the
  // timer was set, as the clock itself jumps from report to report.
  auto run_timer_until = [&](FrameWatch::Clock::time_point t) {
    while (w.timer && w.armed + *w.timer <= t) {
      w.clock = w.armed + *w.timer;
      w.timer.reset();
      w.watch.timer_fired();
      // Keeps the first no-answer failure and lets later ones pass. Messages without a "failure"
      // key, such as "retry", fall back to the empty default.
      if (!result.gave_up && w.last().value("failure", "") == "no-answer") {
        result.gave_up = std::chrono::duration_cast<std::chrono::milliseconds>(w.clock - start);
      }
    }
  };
  w.watch.document_replaced(false);
  for (const auto& r : reports) {
    run_timer_until(start + r.at);
    w.clock = start + r.at;
    w.watch.report(r.report);
  }
  // Plays out the silence after the last report, in which most of the failures and retries come
  // due.
  run_timer_until(start + until);
  result.last = w.last();
  return result;
}

TEST(FrameWatch, GivesUpOnADocumentForSilenceNeverForSlowness) {
  const FrameRequestReport kStart{Kind::started, 1};
  const FrameRequestReport kAnswer{Kind::response, 1, 200};
  // Progress of a request that is neither its response nor its end, such as a redirect or another
  // piece of the body.
  const FrameRequestReport kMoved{Kind::moved, 1};
  const FrameRequestReport kEnd{Kind::finished, 1};
  // Each sign of life from the current request starts the 8 s wait again. The stalled document
  // last moved at 6 s and is given up at 14 s, while the slow one has no gap longer than 7 s and
  // loads at 30 s. When request 2 starts at 5 s it becomes the current one, so the moves of
  // request 1 at 6 s and 12 s do not count and the end is at 13 s.
  const struct {
    const char* what;
    std::vector<At> reports;
    std::optional<std::chrono::milliseconds> gave_up;
    // "retry" follows the failure by 5 s and stays the last message, since no new request answers
    // it. A document that ends at 10 s gets in before that retry and leaves "loaded".
    const char* last_state;
  } cases[] = {
      {"no request at all", {}, 8000ms, "retry"},
      {"a request that is never answered", {{2s, kStart}}, 10000ms, "retry"},
      {"a document that arrives a piece at a time for longer than the wait",
       {{0s, kStart}, {5s, kAnswer}, {12s, kMoved}, {19s, kMoved}, {26s, kMoved}, {30s, kEnd}},
       std::nullopt,
       "loaded"},
      {"redirects that keep it moving",
       {{0s, kStart}, {7s, kMoved}, {14s, kAnswer}, {20s, kEnd}},
       std::nullopt,
       "loaded"},
      {"a document that stalls half way",
       {{0s, kStart}, {3s, kAnswer}, {6s, kMoved}},
       14000ms,
       "retry"},
      {"another request's progress is none of its",
       {{0s, kStart}, {5s, {Kind::started, 2}}, {6s, {Kind::moved, 1}}, {12s, {Kind::moved, 1}}},
       13000ms,
       "retry"},
      {"a document that arrives after the failure still shows",
       {{0s, kStart}, {9s, kAnswer}, {10s, kEnd}},
       8000ms,
       "loaded"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome result = run(c.reports, 40s);
    EXPECT_EQ(result.gave_up, c.gave_up);
    EXPECT_EQ(result.last.value("state", ""), c.last_state) << result.last.dump();
  }
}

// The application's frame, shown, went on to `url`, which refused to be framed.
FrameRequestReport refused_later(const std::string& url, bool redirected = false) {
  // A kind of its own for documents after the first. Request 9 is none of the loads played in the
  // tests below, so the watch has to accept the report without knowing its id.
  FrameRequestReport report{Kind::refused, 9};
  report.url = url;
  report.redirected = redirected;
  return report;
}

TEST(FrameWatch, ALaterDocumentThatRefusesToBeFramedSignsInOrFailsNeverLeavesTheFrameEmpty) {
  const struct {
    const char* what;
    FrameRequestReport report;
    const char* state;
    const char* failure;
  } cases[] = {
      {"a script sends it to a provider", refused_later(kProvider), "sign-in", nullptr},
      {"a redirect sends it to a provider", refused_later(kProvider, true), "sign-in", nullptr},
      {"a page of its own that forbids the frame", refused_later("https://app.example/admin"),
       "failed", "framing-refused"},
      {"a provider on plain http", refused_later("http://id.example/login", true), "failed",
       "insecure-redirect"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Watched w;
    w.watch.document_replaced(false);
    // Before the first document has arrived, its own requests are judged instead.
    w.watch.report(c.report);
    // The same report is sent twice, before and after the first document has loaded. Here it must
    // be passed over, or the page would get a verdict on a load still under way.
    EXPECT_TRUE(w.told.empty());
    w.request(1, {kOk, kDone});
    w.watch.report(c.report);
    EXPECT_EQ(w.last()["attempt"], 1) << "the page's load it is about";
    EXPECT_EQ(w.last()["state"], c.state);
    if (c.failure) {
      EXPECT_EQ(w.last()["failure"], c.failure);
      // The advice points to the server, not to the user's connection, since the network did its
      // part.
      EXPECT_EQ(w.last()["advice"], "The application's server could not show it.");
      EXPECT_TRUE(w.sign_ins.empty());
    } else {
      EXPECT_EQ(w.sign_ins, std::vector<std::string>{kProvider});
    }
  }
}

TEST(FrameWatch, AfterALaterSignInThePagesNextLoadIsItsNextAttempt) {
  Watched w;
  w.watch.document_replaced(false);
  w.request(1, {kOk, kDone});
  // The application's own later requests for its address are not the page's loads.
  w.request(2, {failed(LoadError::unreachable)});
  // Once the frame has loaded, a failed request of the application neither tells the page anything
  // nor adds to the attempts.
  EXPECT_EQ(w.told.size(), 1u);
  w.watch.report(refused_later(kProvider));
  w.watch.sign_in_ended("https://app.example/");
  EXPECT_EQ(w.last(),
            (Json{{"attempt", 1}, {"state", "signed-in"}, {"url", "https://app.example/"}}));
  // The "signed-in" message makes the watch expect a load from the page again. Request 2 was not
  // counted, so this one is attempt 2 and not 3.
  w.request(3, {kOk, kDone});
  EXPECT_EQ(w.last(), (Json{{"attempt", 2}, {"state", "loaded"}}));
}

}  // namespace
}  // namespace shell
