/*
 * Keeps track of what the user did, so that a page may do one thing for it. A press is spent by
 * the first taker within its lifetime, and a navigation made on a gesture is remembered by its URL
 * until it is taken, expires or is pushed out by newer ones. Times come in from the caller, so the
 * tests need no waiting.
 */
#include "shell/rules/user_gestures.h"

#include <gtest/gtest.h>

namespace shell {
namespace {

using namespace std::chrono_literals;

const auto t0 = UserGestures::Clock::time_point{} + 1h;

TEST(UserGestures, APressAllowsOneThingWithinItsLifetime) {
  struct Case {
    const char* what;
    std::chrono::milliseconds after;
    bool spent;
  } cases[] = {
      {"at once", 0ms, true},
      {"at the end of its lifetime", UserGestures::kLifetime, true},
      {"after it", UserGestures::kLifetime + 1ms, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    UserGestures gestures;
    gestures.pressed(t0);
    // The lifetime includes its last instant: exactly kLifetime later still counts, 1 ms more does
    // not.
    EXPECT_EQ(gestures.spend_press(t0 + c.after), c.spent);
    EXPECT_FALSE(gestures.spend_press(t0 + c.after)) << "spent once only";
  }
  UserGestures none;
  EXPECT_FALSE(none.spend_press(t0));
}

TEST(UserGestures, PressesDoNotPileUp) {
  UserGestures gestures;
  for (int i = 0; i < 10; ++i) gestures.pressed(t0 + i * 10ms);
  EXPECT_TRUE(gestures.spend_press(t0 + 100ms));
  EXPECT_FALSE(gestures.spend_press(t0 + 100ms));
}

TEST(UserGestures, AGesturedNavigationIsTakenOnceForItsOwnUrlWithinItsLifetime) {
  UserGestures gestures;
  gestures.navigated_on_gesture("https://ads.example/file", t0);
  // Asking for another URL must not use up the record, since the right one is still taken below.
  EXPECT_FALSE(gestures.take_navigation("https://ads.example/other", t0));
  EXPECT_TRUE(gestures.take_navigation("https://ads.example/file", t0 + 1s));
  EXPECT_FALSE(gestures.take_navigation("https://ads.example/file", t0 + 1s));

  gestures.navigated_on_gesture("https://ads.example/late", t0);
  EXPECT_FALSE(
      gestures.take_navigation("https://ads.example/late", t0 + UserGestures::kLifetime + 1ms));

  // Only the last few are kept: a page cannot fill memory with them.
  for (std::size_t i = 0; i <= UserGestures::kNavigationsKept; ++i) {
    // Runs kNavigationsKept + 1 times, so the record for 0 is pushed out; all share t0, so age
    // plays no part.
    gestures.navigated_on_gesture("https://ads.example/" + std::to_string(i), t0);
  }
  EXPECT_FALSE(gestures.take_navigation("https://ads.example/0", t0));
  EXPECT_TRUE(gestures.take_navigation(
      "https://ads.example/" + std::to_string(UserGestures::kNavigationsKept), t0));
}

}  // namespace
}  // namespace shell
