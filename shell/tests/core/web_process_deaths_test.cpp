/*
 * Decides what follows when a page's process dies or stops answering. Deaths are recorded with
 * their times, and the third within a minute changes the answer from reloading to giving up;
 * recovery answers with the URL to load next, where a word in the query asks for the failure
 * screen. A process that stops answering is timed, and ended if it still gives no answer at the
 * limit.
 */
#include "shell/rules/web_process_deaths.h"

#include <gtest/gtest.h>

namespace shell {
namespace {

using namespace std::chrono_literals;
using Verdict = WebProcessVerdict;

TEST(WebProcessDeaths, TheThirdDeathWithinAMinuteGivesUp) {
  struct Case {
    const char* what;
    // At 60 s the death at 0 ms no longer counts and two remain, while at 59'999 ms it still makes
    // three.
    std::vector<std::chrono::milliseconds> deaths;  // since the start
    Verdict last;
  } cases[] = {
      {"one", {0ms}, Verdict::reload},
      {"two at once", {0ms, 10ms}, Verdict::reload},
      {"three in a second", {0ms, 500ms, 1s}, Verdict::give_up},
      {"three in just under a minute", {0ms, 30s, 59'999ms}, Verdict::give_up},
      {"the first has aged out", {0ms, 30s, 60s}, Verdict::reload},
      {"spread out", {0ms, 50s, 100s, 150s}, Verdict::reload},
      {"a burst after a quiet time", {0ms, 2min, 2min + 1s, 2min + 2s}, Verdict::give_up},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WebProcessDeaths deaths;
    const auto start = WebProcessDeaths::Clock::time_point{} + 1h;
    Verdict verdict = Verdict::reload;
    for (auto at : c.deaths) verdict = deaths.record(start + at);
    EXPECT_EQ(verdict, c.last);
  }
}

TEST(WebProcessDeaths, RecoveryReloadsTheContentThenAsksForTheFailureScreen) {
  auto next = web_process_recovery("app://localhost/index.html", "gave-up");
  // Each call stands for one more death: two reload the content, the third adds the query, and a
  // fourth keeps it.
  EXPECT_EQ(next(), "app://localhost/index.html");
  EXPECT_EQ(next(), "app://localhost/index.html");
  EXPECT_EQ(next(), "app://localhost/index.html?gave-up");
  EXPECT_EQ(next(), "app://localhost/index.html?gave-up");
}

TEST(WithQuery, AddsToWhatQueryThereIsAndDropsTheFragment) {
  EXPECT_EQ(with_query("app://localhost/index.html", "x"), "app://localhost/index.html?x");
  EXPECT_EQ(with_query("https://a.example/p?a=1", "x"), "https://a.example/p?a=1&x");
  EXPECT_EQ(with_query("https://a.example/p#top", "x"), "https://a.example/p?x");
  // The word must be a whole parameter of the query: gave-upx is another one, and after # or in
  // the path it does not count.
  EXPECT_TRUE(has_query("https://a.example/p?gave-up", "gave-up"));
  EXPECT_TRUE(has_query("https://a.example/p?a=1&gave-up#x", "gave-up"));
  EXPECT_FALSE(has_query("https://a.example/p?gave-upx", "gave-up"));
  EXPECT_FALSE(has_query("https://a.example/p#?gave-up", "gave-up"));
  EXPECT_FALSE(has_query("https://a.example/gave-up", "gave-up"));
}

TEST(WebProcessDeaths, AProcessIsEndedOnlyIfItStillDoesNotAnswerAtTheLimit) {
  struct Case {
    const char* what;
    // In order: the process answers now, it is already being timed, and the limit has been
    // reached.
    HangFacts facts;
    HangStep step;
  } cases[] = {
      {"stops answering", {false, false, false}, HangStep::start_timing},
      {"stops answering again while timed", {false, true, false}, HangStep::nothing},
      {"answers again while timed", {true, true, false}, HangStep::stop_timing},
      {"answers, untimed", {true, false, false}, HangStep::nothing},
      {"no answer at the limit", {false, true, true}, HangStep::end_process},
      {"answers at the limit", {true, true, true}, HangStep::nothing},
  };
  for (const auto& c : cases) EXPECT_EQ(hang_step(c.facts), c.step) << c.what;
}
}  // namespace
}  // namespace shell
