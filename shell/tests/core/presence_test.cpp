// The application's tray icon, launcher badge and attention: the decisions, and what reaches the
// desktop for a sequence of requests.

#include <gtest/gtest.h>

#include <memory>

#include "fake_backend.h"
#include "fake_window.h"
#include "presence_rules.h"
#include "shell/presence.h"

namespace shell {
namespace {

using testing::FakeDesktop;
using testing::FakeWindow;

TEST(BadgeCount, OnlyWholeNumbersFromZeroTo99999) {
  const struct {
    Json value;
    std::optional<std::int64_t> count;
  } cases[] = {
      {0, 0},
      {3, 3},
      {99999, 99999},
      {100000, std::nullopt},
      {-1, std::nullopt},
      {Json(18446744073709551615u), std::nullopt},
      {3.5, std::nullopt},
      {Json(3.0), std::nullopt},  // a page's 3 arrives as the integer 3
      {"3", std::nullopt},
      {true, std::nullopt},
      {nullptr, std::nullopt},
      {Json::array({3}), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value.dump());
    EXPECT_EQ(badge_count(c.value), c.count);
  }
}

TEST(TrayClick, HidesOnlyAWindowInFront) {
  const struct {
    WindowPresence window;
    TrayClick click;
    const char* label;
  } cases[] = {
      {{true, false, true}, TrayClick::hide, "Hide Notes"},
      {{true, false, false}, TrayClick::show, "Show Notes"},   // behind another window
      {{true, true, false}, TrayClick::show, "Show Notes"},    // minimised
      {{false, false, false}, TrayClick::show, "Show Notes"},  // hidden
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(tray_click(c.window), c.click);
    const auto menu = tray_menu("Notes", c.window);
    ASSERT_EQ(menu.size(), 2u);
    EXPECT_EQ(menu[0].text, c.label);
    EXPECT_EQ(menu[0].id, kTrayToggleEntry);
    EXPECT_EQ(menu[1].text, "Quit");
    EXPECT_EQ(menu[1].id, kTrayQuitEntry);
  }
  EXPECT_EQ(tray_tooltip("Notes", 0), "Notes");
  EXPECT_EQ(tray_tooltip("Notes", 1), "1 unread");
  EXPECT_EQ(tray_tooltip("Notes", 99999), "99999 unread");
}

class PresenceTest : public ::testing::Test {
 protected:
  FakeDesktop desktop;
  std::shared_ptr<FakeWindow> window = std::make_shared<FakeWindow>("main");
  Presence presence{desktop, "org.example.notes", std::nullopt};
  int quits = 0;

  testing::FakeTray& tray() { return *desktop.trays.at(0); }
};

TEST_F(PresenceTest, OneLauncherUpdatePerChangeOfTheCount) {
  presence.show_tray_icon(Window(window), "Notes", [this] { ++quits; });
  for (std::int64_t count : {3, 3, 4, 100000, -1, 0, 0, 7}) presence.set_badge(count);
  EXPECT_EQ(desktop.launcher,
            (std::vector<LauncherState>{{3, false}, {4, false}, {0, false}, {7, false}}));
  EXPECT_EQ(tray().state.tooltip, "7 unread");
  EXPECT_TRUE(tray().state.needs_attention);
  presence.set_badge(0);
  EXPECT_EQ(tray().state.tooltip, "Notes");
  EXPECT_FALSE(tray().state.needs_attention);
  EXPECT_EQ(tray().state.icon_name, "org.example.notes");
  EXPECT_EQ(tray().state.title, "Notes");
}

TEST_F(PresenceTest, AttentionIsAskedOnceAndEndsWithTheFocus) {
  window->state = {true, true, false};  // minimised
  presence.set_badge(2);
  presence.request_attention(Window(window));
  presence.request_attention(Window(window));
  EXPECT_EQ(desktop.launcher, (std::vector<LauncherState>{{2, false}, {2, true}}));
  presence.window_focused(Window(window));
  EXPECT_EQ(desktop.launcher.back(), (LauncherState{2, false}));
  EXPECT_EQ(window->calls(), (std::vector<std::string>{"urgent", "urgent", "not urgent"}));

  // A window that has the focus already needs no asking.
  window->state = {true, false, true};
  presence.request_attention(Window(window));
  EXPECT_EQ(desktop.launcher.size(), 3u);
  EXPECT_EQ(window->calls().size(), 3u);
}

TEST_F(PresenceTest, TheTrayIconShowsAndHidesTheWindowAndQuits) {
  presence.show_tray_icon(Window(window), "Notes", [this] { ++quits; });
  ASSERT_EQ(desktop.trays.size(), 1u);
  EXPECT_EQ(tray().state.menu.at(0).text, "Hide Notes");

  tray().events.activated(0, 0);  // in front: hidden
  EXPECT_EQ(window->calls().back(), "hide");
  EXPECT_EQ(tray().state.menu.at(0).text, "Show Notes");
  tray().events.chosen(kTrayToggleEntry);  // from the menu: shown
  EXPECT_EQ(window->calls().back(), "show");

  // Minimised behind the menu's back: the menu says so when it opens.
  window->state = {true, true, false};
  tray().events.menu_opening();
  EXPECT_EQ(tray().state.menu.at(0).text, "Show Notes");
  tray().events.activated(0, 0);
  EXPECT_EQ(window->calls().back(), "show");

  EXPECT_EQ(quits, 0);
  tray().events.chosen(kTrayQuitEntry);
  EXPECT_EQ(quits, 1);
  tray().events.chosen(99);  // no such entry
  EXPECT_EQ(quits, 1);

  // A window that is gone is neither shown nor hidden.
  window.reset();
  desktop.trays[0]->events.activated(0, 0);
}

}  // namespace
}  // namespace shell
