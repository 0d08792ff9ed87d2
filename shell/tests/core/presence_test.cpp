// The application's tray icon, launcher badge and attention: the decisions, and what reaches the
// desktop for a sequence of requests.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "fake_backend.h"
#include "fake_window.h"
#include "presence_rules.h"
#include "shell/presence.h"
#include "shell/rules/tray_registration.h"
#include "tray_mark.h"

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
  using std::chrono::milliseconds;
  const auto lost = [](int ms) { return std::optional<milliseconds>(ms); };
  // Shown (and on the screen), minimised, focused, and since when not.
  const auto seen = [](bool shown, bool minimized, bool focused,
                       std::optional<milliseconds> inactive_for) {
    return WindowState{.title = "Notes",
                       .visible = shown,
                       .on_screen = shown,
                       .focused = focused,
                       .inactive_for = inactive_for,
                       .minimized = minimized};
  };
  const struct {
    WindowState window;
    TrayClick click;
    const char* label;
    const char* why;
  } cases[] = {
      {seen(true, false, true, std::nullopt), TrayClick::hide, "Hide Notes", "focused"},
      // The tray's popup took the focus as it opened.
      {seen(true, false, false, lost(0)), TrayClick::hide, "Hide Notes", "focus just lost"},
      {seen(true, false, false, lost(999)), TrayClick::hide, "Hide Notes", "focus lost 999 ms ago"},
      {seen(true, false, false, lost(1000)), TrayClick::show, "Show Notes", "focus lost 1 s ago"},
      {seen(true, false, false, std::nullopt), TrayClick::show, "Show Notes", "never focused"},
      {seen(true, true, false, lost(10)), TrayClick::show, "Show Notes", "just minimised"},
      {seen(false, false, false, lost(10)), TrayClick::show, "Show Notes", "just hidden"},
      {seen(false, false, false, std::nullopt), TrayClick::show, "Show Notes", "hidden"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(tray_click(c.window), c.click);
    const auto menu = tray_menu("Notes", tray_click(c.window), false);
    ASSERT_EQ(menu.size(), 3u);
    EXPECT_EQ(menu[0].text, c.label);
    EXPECT_EQ(menu[0].id, kTrayToggleEntry);
    EXPECT_EQ(menu[2].text, "Quit");
    EXPECT_EQ(menu[2].id, kTrayQuitEntry);
  }
  EXPECT_EQ(tray_tooltip("Notes", 0), "Notes");
  EXPECT_EQ(tray_tooltip("Notes", 1), "1 unread");
  EXPECT_EQ(tray_tooltip("Notes", 99999), "99999 unread");
}

TEST(TrayLook, UnreadAndAttentionAskForTheEyeWithTheirOwnMark) {
  const struct {
    std::int64_t unread;
    bool urgent;
    TrayLook look;
  } cases[] = {
      {0, false, {false, TrayMark::none}},
      {1, false, {true, TrayMark::unread}},
      {0, true, {true, TrayMark::attention}},
      {5, true, {true, TrayMark::unread}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.unread) + (c.urgent ? " urgent" : ""));
    EXPECT_EQ(tray_look(c.unread, c.urgent), c.look);
  }
}

// The pixel at (x, y) as "r,g,b,a".
std::string pixel(const Pixmap& p, int x, int y) {
  const auto* at = &p.rgba[(static_cast<std::size_t>(y) * p.width + x) * 4];
  return std::to_string(at[0]) + "," + std::to_string(at[1]) + "," + std::to_string(at[2]) + "," +
         std::to_string(at[3]);
}

TEST(TrayMarkPicture, ADiscInAWhiteRingOverTheBottomRightQuarter) {
  const Pixmap unread = tray_mark(TrayMark::unread, 16);
  ASSERT_EQ(unread.width, 16);
  ASSERT_EQ(unread.rgba.size(), 16u * 16 * 4);
  EXPECT_EQ(pixel(unread, 8, 8), "224,27,36,255");
  EXPECT_EQ(pixel(unread, 8, 0), "255,255,255,255");  // the ring, at the top
  EXPECT_EQ(pixel(unread, 0, 0), "0,0,0,0");          // outside the disc
  EXPECT_EQ(pixel(tray_mark(TrayMark::attention, 16), 8, 8), "245,158,11,255");
  EXPECT_EQ(tray_mark(TrayMark::none, 16), Pixmap{});
  EXPECT_EQ(tray_mark(TrayMark::unread, 0), Pixmap{});

  // A half-transparent blue icon keeps its pixels outside the quarter; the mark is opaque.
  Pixmap icon{32, 32, {}};
  for (int i = 0; i < 32 * 32; ++i) icon.rgba.insert(icon.rgba.end(), {0, 0, 255, 128});
  const Pixmap marked = with_tray_mark(icon, TrayMark::unread);
  ASSERT_EQ(marked.rgba.size(), icon.rgba.size());
  for (const auto& [x, y] : {std::pair{0, 0}, {31, 15}, {15, 31}, {16, 16}}) {
    SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
    EXPECT_EQ(pixel(marked, x, y), "0,0,255,128");
  }
  EXPECT_EQ(pixel(marked, 24, 24), "224,27,36,255");
  // The ring's soft edge blends into the icon below it.
  EXPECT_EQ(pixel(marked, 24, 16).substr(pixel(marked, 24, 16).rfind(',')), ",255");
  EXPECT_EQ(with_tray_mark(icon, TrayMark::none), icon);
  EXPECT_EQ(with_tray_mark(Pixmap{2, 2, {1, 2, 3}}, TrayMark::unread), (Pixmap{2, 2, {1, 2, 3}}));
}

TEST(TrayRegistration, AskedAgainOnlyWhileTheWatcherIsNotReady) {
  using std::chrono::milliseconds;
  constexpr const char* kUnknownObject = "org.freedesktop.DBus.Error.UnknownObject";
  const struct {
    int failures;
    const char* error;
    std::optional<milliseconds> wait;
  } cases[] = {
      {1, kUnknownObject, milliseconds(100)},
      {2, kUnknownObject, milliseconds(200)},
      {6, kUnknownObject, milliseconds(3200)},
      {7, kUnknownObject, milliseconds(5000)},
      {9, kUnknownObject, milliseconds(5000)},
      {10, kUnknownObject, std::nullopt},  // given up
      {0, kUnknownObject, std::nullopt},
      {1, "org.freedesktop.DBus.Error.UnknownMethod", milliseconds(100)},
      {1, "org.freedesktop.DBus.Error.UnknownInterface", milliseconds(100)},
      {1, "org.freedesktop.DBus.Error.NoReply", milliseconds(100)},
      // Gone: its return is heard of by the name's owner changing.
      {1, "org.freedesktop.DBus.Error.ServiceUnknown", std::nullopt},
      {1, "org.freedesktop.DBus.Error.NameHasNoOwner", std::nullopt},
      // The watcher refused the item itself.
      {1, "org.freedesktop.DBus.Error.AccessDenied", std::nullopt},
      {1, "org.freedesktop.DBus.Error.InvalidArgs", std::nullopt},
      {1, "", std::nullopt},  // no error name: the connection itself failed
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.failures) + " " + c.error);
    EXPECT_EQ(tray_registration_retry(c.failures, c.error), c.wait);
  }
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
  window->place(true, true, false);  // minimised
  presence.set_badge(2);
  presence.request_attention(Window(window));
  presence.request_attention(Window(window));
  EXPECT_EQ(desktop.launcher, (std::vector<LauncherState>{{2, false}, {2, true}}));
  presence.window_focused(Window(window));
  EXPECT_EQ(desktop.launcher.back(), (LauncherState{2, false}));
  EXPECT_EQ(window->calls(), (std::vector<std::string>{"urgent", "urgent", "not urgent"}));

  // A window that has the focus already needs no asking.
  window->place(true, false, true);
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
  window->place(true, true, false, std::chrono::milliseconds(5000));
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

TEST_F(PresenceTest, TheMenuDoesWhatItSaidWhenItOpened) {
  presence.show_tray_icon(Window(window), "Notes", [this] { ++quits; });
  // In front, until the tray's popup took the focus a moment before the menu opens.
  window->place(true, false, false, std::chrono::milliseconds(20));
  tray().events.menu_opening();
  EXPECT_EQ(tray().state.menu.at(0).text, "Hide Notes");
  // While it is open, a new count changes the icon but not what the entry says.
  window->window_state.inactive_for = std::chrono::milliseconds(4000);
  presence.set_badge(2);
  EXPECT_EQ(tray().state.menu.at(0).text, "Hide Notes");
  // The popup closes and gives the focus back before the choice arrives: hidden all the same.
  window->place(true, false, true);
  tray().events.chosen(kTrayToggleEntry);
  EXPECT_EQ(window->calls(), (std::vector<std::string>{"hide"}));
  EXPECT_EQ(tray().state.menu.at(0).text, "Show Notes");

  // Hidden: the menu opens with "Show", and the focus that nothing of ours has changes nothing.
  tray().events.menu_opening();
  EXPECT_EQ(tray().state.menu.at(0).text, "Show Notes");
  tray().events.chosen(kTrayToggleEntry);
  EXPECT_EQ(window->calls(), (std::vector<std::string>{"hide", "show"}));
  EXPECT_EQ(tray().state.menu.at(0).text, "Hide Notes");
}

TEST_F(PresenceTest, StartAtLoginTellsTheDesktopsWordAndTurnsItOver) {
  const auto at_login_entry = [this] {
    const auto& menu = tray().state.menu;
    auto entry = std::ranges::find(menu, kTrayStartAtLoginEntry, &MenuEntry::id);
    EXPECT_NE(entry, menu.end());
    EXPECT_EQ(entry->kind, MenuEntry::Kind::check);
    EXPECT_EQ(entry->text, "Start at login");
    return entry->checked;
  };
  desktop.at_login = true;
  presence.show_tray_icon(Window(window), "Notes", [] {});
  EXPECT_TRUE(at_login_entry());
  tray().events.chosen(kTrayStartAtLoginEntry);
  EXPECT_FALSE(desktop.at_login);
  EXPECT_FALSE(at_login_entry());

  // Written by someone else meanwhile: the menu says so when it opens, and choosing it removes it.
  desktop.at_login = true;
  EXPECT_FALSE(at_login_entry());
  tray().events.menu_opening();
  EXPECT_TRUE(at_login_entry());
  tray().events.chosen(kTrayStartAtLoginEntry);
  EXPECT_FALSE(desktop.at_login);

  // A failure leaves the entry telling what is.
  desktop.login_error = "read-only";
  tray().events.chosen(kTrayStartAtLoginEntry);
  EXPECT_FALSE(desktop.at_login);
  EXPECT_FALSE(at_login_entry());
}

TEST_F(PresenceTest, UnreadAndAttentionMarkTheTrayIcon) {
  Pixmap icon{4, 4, Bytes(4 * 4 * 4, 90)};
  Presence with_icon{desktop, "org.example.notes", icon};
  with_icon.show_tray_icon(Window(window), "Notes", [] {});
  presence.show_tray_icon(Window(window), "Notes", [] {});
  auto& drawn = *desktop.trays.at(0);
  auto& named = *desktop.trays.at(1);
  EXPECT_FALSE(drawn.state.overlay);
  EXPECT_FALSE(drawn.state.attention_pixmap);

  window->place(true, true, false);
  for (Presence* p : {&with_icon, &presence}) p->request_attention(Window(window));
  EXPECT_TRUE(drawn.state.needs_attention);
  EXPECT_EQ(drawn.state.overlay, tray_mark(TrayMark::attention, 4));
  EXPECT_EQ(drawn.state.attention_pixmap, with_tray_mark(icon, TrayMark::attention));
  // Known by its name alone: the same icon while it needs attention, and the mark over it.
  EXPECT_EQ(named.state.attention_icon_name, "org.example.notes");
  EXPECT_FALSE(named.state.attention_pixmap);
  EXPECT_EQ(named.state.overlay, tray_mark(TrayMark::attention, 32));

  for (Presence* p : {&with_icon, &presence}) p->set_badge(3);
  EXPECT_EQ(drawn.state.overlay, tray_mark(TrayMark::unread, 4));
  EXPECT_EQ(drawn.state.attention_pixmap, with_tray_mark(icon, TrayMark::unread));

  for (Presence* p : {&with_icon, &presence}) {
    p->set_badge(0);
    p->window_focused(Window(window));
  }
  for (const auto* tray : {&drawn, &named}) {
    EXPECT_FALSE(tray->state.needs_attention);
    EXPECT_FALSE(tray->state.overlay);
    EXPECT_FALSE(tray->state.attention_pixmap);
    EXPECT_EQ(tray->state.attention_icon_name, "");
  }
}

}  // namespace
}  // namespace shell
