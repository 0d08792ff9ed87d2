// window.open(): which calls get a view, which are popups, and the popup window's size.

#include "shell/rules/popup_rule.h"

#include <gtest/gtest.h>

namespace shell {
namespace {

TEST(PopupRule, OnlyAGestureOfAWindowsPageGetsAView) {
  const auto now = UserGestures::Clock::now();
  struct Case {
    bool gesture, from_popup, pressed, gets_view;
  } cases[] = {
      {true, false, true, true},   {false, false, true, false},
      {true, false, false, false},  // WebKit's word without a real press: a synthetic gesture
      {true, true, true, false},    // a popup's own popups
      {false, true, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.gesture << c.from_popup << c.pressed);
    UserGestures gestures;
    if (c.pressed) gestures.pressed(now);
    EXPECT_EQ(window_open_gets_view(c.gesture, c.from_popup, gestures, now), c.gets_view);
  }
}

TEST(PopupRule, OnePressOpensOneWindowHoweverManyItsHandlerAsksFor) {
  const auto now = UserGestures::Clock::now();
  UserGestures gestures;
  gestures.pressed(now);
  EXPECT_TRUE(window_open_gets_view(true, false, gestures, now));
  for (int i = 0; i < 499; ++i) EXPECT_FALSE(window_open_gets_view(true, false, gestures, now));
  // The next press allows the next one; one refused without a gesture spends nothing.
  gestures.pressed(now + std::chrono::seconds(1));
  EXPECT_FALSE(window_open_gets_view(false, false, gestures, now + std::chrono::seconds(1)));
  EXPECT_TRUE(window_open_gets_view(true, false, gestures, now + std::chrono::seconds(1)));
}

TEST(PopupRule, APopupIsToldByASizeOtherThanTheOpeners) {
  const ViewSize opener{1000, 700};
  struct Case {
    ViewSize asked;
    NavigationKind kind;
  } cases[] = {
      {{500, 600}, NavigationKind::window_open_popup},
      {{1000, 600}, NavigationKind::window_open_popup},  // one side differs
      {{1000, 700}, NavigationKind::window_open},        // no size asked: WebKit's default
      {{0, 600}, NavigationKind::window_open},
      {{500, 0}, NavigationKind::window_open},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.asked.width) + "x" + std::to_string(c.asked.height));
    const auto request =
        window_open_request("https://id.example/", NewViewSource::window_open, c.asked, opener);
    EXPECT_EQ(request.kind, c.kind);
    EXPECT_EQ(request.target, "https://id.example/");
    EXPECT_TRUE(request.user_gesture);  // `create` gave a view only to a gesture
  }
  EXPECT_EQ(noopener_request("https://id.example/").kind, NavigationKind::window_open);
  // A target="_blank" link's window asks for no size, whatever geometry WebKit gives it.
  for (const ViewSize asked : {ViewSize{500, 600}, ViewSize{1000, 700}, ViewSize{0, 0}}) {
    EXPECT_EQ(
        window_open_request("https://app.example/doc", NewViewSource::link, asked, opener).kind,
        NavigationKind::blank_target);
  }
}

TEST(PopupRule, APopupWindowTakesTheSizeAskedForAndTheDefaultForWhatIsMissing) {
  struct Case {
    ViewSize asked, window;
  } cases[] = {
      {{320, 480}, {320, 480}},
      {{0, 480}, {500, 480}},
      {{320, -1}, {320, 600}},
      {{0, 0}, {500, 600}},
  };
  for (const auto& c : cases) {
    const auto size = popup_window_size(c.asked);
    EXPECT_EQ(size.width, c.window.width);
    EXPECT_EQ(size.height, c.window.height);
  }
}

}  // namespace
}  // namespace shell
