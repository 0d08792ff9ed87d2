// The tray as real desktops make it: a menu whose popup takes the focus from the window it speaks
// of, a watcher that owns its name before its object, and an icon that carries the unread count
// and the requests for attention while the window is hidden to the tray.

#include <cstdlib>
#include <filesystem>

#include "tray_fixture.h"

namespace quillmoor::test {
namespace {

TEST_F(TrayTest, TheMenuDoesWhatItSaysWhileItsPopupHasTheFocus) {
  ASSERT_TRUE(start_host());
  auto app = start_app();
  ASSERT_TRUE(app);
  ASSERT_TRUE(eventually([&] { return !logged("registered").empty(); })) << read_file(log);
  const auto in_front = [&] {
    return desktop->wm_state(app->window()) == WmState::normal &&
           app->page_eventually("document.hasFocus()");
  };
  desktop->xdotool({"windowactivate", "--sync", std::to_string(app->window())});
  ASSERT_TRUE(in_front());

  // In front, hidden, in front again: each time the menu says it, and choosing it does it.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    EXPECT_EQ(menu_of(*app), "Hide Quillmoor\nStart at login\tcheck=0\nQuit\n");
    ASSERT_TRUE(as_host({"click", item_name(*app), kMainItem, "Hide Quillmoor"}));
    EXPECT_TRUE(eventually([&] { return desktop->wm_state(app->window()) != WmState::normal; }));
    EXPECT_EQ(menu_of(*app), "Show Quillmoor\nStart at login\tcheck=0\nQuit\n");
    ASSERT_TRUE(as_host({"click", item_name(*app), kMainItem, "Show Quillmoor"}));
    EXPECT_TRUE(eventually([&] { return desktop->wm_state(app->window()) == WmState::normal; }));
    EXPECT_TRUE(in_front());
  }
}

TEST_F(TrayTest, TheIconAppearsWhenTheWatcherStartsSecond) {
  auto app = start_app();
  ASSERT_TRUE(app);
  // The watcher owns its name first and answers the program's call before its object is there.
  ASSERT_TRUE(start_host(true, false, true));
  ASSERT_TRUE(eventually([&] { return !logged("registered").empty(); }))
      << read_file(log) << app->standard_error();
  const auto lines = lines_of(read_file(log));
  std::vector<std::string> kinds;
  for (const auto& line : lines) {
    const std::string kind = line.substr(0, line.find('\t'));
    if (kind != "signal") kinds.push_back(kind);
  }
  EXPECT_EQ(kinds, (std::vector<std::string>{"owned", "refused", "object", "registered"}))
      << read_file(log);
  EXPECT_EQ(logged("registered"), std::vector<std::string>{item_name(*app) + "\t" + kMainItem});
  EXPECT_EQ(menu_of(*app), "Hide Quillmoor\nStart at login\tcheck=0\nQuit\n");
}

TEST_F(TrayTest, UnreadAndAttentionMarkTheIconOfAWindowHiddenToTheTray) {
  ASSERT_TRUE(start_host(true, false));
  auto app = start_framed();
  ASSERT_TRUE(app);
  ASSERT_TRUE(eventually([&] { return !logged("registered").empty(); })) << read_file(log);

  // The icon as the tray draws it: its status, and the colours at its centre and its corner.
  int pictures = 0;
  const auto picture = [&](const std::string& png = {}) {
    const std::string path =
        png.empty() ? desktop->dir().file("icon-" + std::to_string(++pictures) + ".png") : png;
    return as_host({"picture", item_name(*app), kMainItem, path}).value_or("no picture");
  };
  // Each change is told with a signal; the tray reads the icon again once it has it.
  const auto signalled = [&](const std::string& signal, std::size_t before) {
    return eventually([&] {
      std::size_t count = 0;
      for (const auto& line : logged("signal")) count += line.rfind(signal + "\t", 0) == 0;
      return count > before;
    });
  };
  const auto signals_of = [&](const std::string& signal) {
    std::size_t count = 0;
    for (const auto& line : logged("signal")) count += line.rfind(signal + "\t", 0) == 0;
    return count;
  };

  const std::string plain = picture();
  ASSERT_EQ(plain.rfind("status=Active\n", 0), 0u) << plain;
  const std::string plain_centre = plain.substr(plain.find("centre="), 14);

  // Hidden to the tray, the window gets unread items.
  ASSERT_TRUE(as_host({"activate", item_name(*app), kMainItem}));
  ASSERT_TRUE(eventually([&] { return desktop->wm_state(app->window()) != WmState::normal; }));
  std::size_t overlays = signals_of("NewOverlayIcon");
  in_frame("parent.postMessage({type: 'badge', count: 3}, '*'); return true;");
  ASSERT_TRUE(signalled("NewOverlayIcon", overlays)) << read_file(log);
  EXPECT_GE(signals_of("NewStatus"), 1u);
  EXPECT_GE(signals_of("NewAttentionIcon"), 1u);
  const char* keep = std::getenv("QUILLMOOR_TRAY_UNREAD_PICTURE");
  EXPECT_EQ(picture(keep ? keep : ""),
            "status=NeedsAttention\n" + plain_centre + "\ncorner=#e01b24\n");

  // Read: the plain icon again.
  overlays = signals_of("NewOverlayIcon");
  in_frame("parent.postMessage({type: 'badge', count: 0}, '*'); return true;");
  ASSERT_TRUE(signalled("NewOverlayIcon", overlays)) << read_file(log);
  EXPECT_EQ(picture(), plain);

  // A request for attention has a mark of its own, until the window has the focus.
  overlays = signals_of("NewOverlayIcon");
  in_frame("parent.postMessage({type: 'attention'}, '*'); return true;");
  ASSERT_TRUE(signalled("NewOverlayIcon", overlays)) << read_file(log);
  EXPECT_EQ(picture(), "status=NeedsAttention\n" + plain_centre + "\ncorner=#f59e0b\n");
  overlays = signals_of("NewOverlayIcon");
  ASSERT_TRUE(as_host({"activate", item_name(*app), kMainItem}));
  ASSERT_TRUE(signalled("NewOverlayIcon", overlays)) << read_file(log);
  EXPECT_EQ(picture(), plain);
}

}  // namespace
}  // namespace quillmoor::test
