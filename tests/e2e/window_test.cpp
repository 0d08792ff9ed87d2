// The window as a person meets it: one frameless, fixed-size, dark window that ends the program
// with status 0 when it closes.

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>

#include "app_process.h"
#include "desktop.h"

namespace quillmoor::test {
namespace {

using namespace std::chrono_literals;

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    desktop = Desktop::start();
    ASSERT_TRUE(desktop) << "no virtual desktop";
  }
  std::unique_ptr<Desktop> desktop;
};

TEST_F(WindowTest, ASecondStartPresentsTheFirstWindowAndEnds) {
  auto first = AppProcess::start(*desktop);
  ASSERT_TRUE(first);
  ASSERT_TRUE(first->wait_for_window()) << first->standard_error();
  ASSERT_TRUE(first->page_eventually("typeof quillmoor === 'object'"));
  EXPECT_EQ(first->value("return await quillmoor.invoke('minimize_app');"), nullptr);
  ASSERT_TRUE(eventually([&] { return desktop->wm_state(first->window()) == WmState::iconic; }));

  auto second = AppProcess::start(*desktop);
  ASSERT_TRUE(second);
  auto status = second->wait_exit(20s);
  ASSERT_TRUE(status) << "the second start did not end";
  EXPECT_TRUE(status->exited && status->code == 0) << second->standard_error();

  EXPECT_TRUE(eventually([&] { return desktop->wm_state(first->window()) == WmState::normal; }));
  EXPECT_EQ(desktop->windows_titled("Quillmoor").size(), 1u);
  EXPECT_TRUE(first->running());
}

TEST_F(WindowTest, OneFramelessFixedDarkWindow) {
  auto app = AppProcess::start(*desktop);
  ASSERT_TRUE(app);
  auto window = app->wait_for_window();
  ASSERT_TRUE(window) << app->standard_error();

  EXPECT_EQ(desktop->windows_titled("Quillmoor").size(), 1u);
  EXPECT_EQ(desktop->managed_windows().size(), 1u);
  Rect geometry = desktop->frame_geometry(*window);
  EXPECT_EQ(geometry.width, 1000);
  EXPECT_EQ(geometry.height, 600);
  // GTK sets the size hints with its first layout, which may come just after the map.
  SizeHints hints;
  EXPECT_TRUE(eventually(
      [&] {
        hints = desktop->size_hints(*window);
        return hints.min_width == 1000 && hints.min_height == 600 && hints.max_width == 1000 &&
               hints.max_height == 600;
      },
      5s))
      << hints.min_width << "x" << hints.min_height << " to " << hints.max_width << "x"
      << hints.max_height;
  EXPECT_EQ(desktop->decorated(*window), std::optional<bool>(false));
  // Desktops match the window to its launcher entry by this name.
  using Names = std::pair<std::string, std::string>;
  EXPECT_EQ(desktop->wm_class(*window),
            std::optional<Names>(Names{"com.norvane.quillmoor", "com.norvane.quillmoor"}));
  // The window icon packed into the program: 32 × 32, transparent outside the disc.
  auto icon = desktop->icon(*window);
  ASSERT_EQ(icon.size(), 2u + 32 * 32);
  EXPECT_EQ(icon[0], 32u);
  EXPECT_EQ(icon[1], 32u);
  EXPECT_EQ(
      std::count_if(icon.begin() + 2, icon.end(), [](unsigned long p) { return (p >> 24) == 0; }),
      152);

  // A press-and-drag on the bottom-right corner is no resize.
  desktop->xdotool({"mousemove", std::to_string(geometry.x + 998), std::to_string(geometry.y + 598),
                    "mousedown", "1", "mousemove", std::to_string(geometry.x + 1100),
                    std::to_string(geometry.y + 700), "mouseup", "1"});
  geometry = desktop->frame_geometry(*window);
  EXPECT_EQ(geometry.width, 1000);
  EXPECT_EQ(geometry.height, 600);

  // The page and the window behind it are #191920 from the first frame on.
  EXPECT_TRUE(eventually([&] {
    return desktop->pixel(geometry.x + 500, geometry.y + 500) == Rgb{0x19, 0x19, 0x20};
  }));
  ASSERT_TRUE(app->page_eventually("document.readyState !== 'loading' && " + on_host_page()));
  EXPECT_EQ(app->value("return location.href;"), host_page_url());
  EXPECT_EQ(app->value("return typeof window.quillmoor.invoke;"), "function");
}

struct CloseCase {
  const char* name;
  std::function<void(Desktop&, ::Window)> close;
};

class CloseTest : public WindowTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(CloseTest, EndsTheProgramWithStatusZero) {
  auto app = AppProcess::start(*desktop);
  ASSERT_TRUE(app);
  auto window = app->wait_for_window();
  ASSERT_TRUE(window) << app->standard_error();
  GetParam().close(*desktop, *window);
  auto status = app->wait_exit(15s);
  ASSERT_TRUE(status) << "still running";
  EXPECT_EQ(*status, (ExitStatus{true, 0})) << app->standard_error();
  EXPECT_TRUE(desktop->windows_titled("Quillmoor").empty());
}

void press(Desktop& desktop, ::Window window, const char* keys) {
  desktop.xdotool({"windowactivate", "--sync", std::to_string(window)});
  desktop.xdotool({"key", "--clearmodifiers", keys});
}

INSTANTIATE_TEST_SUITE_P(
    Ways, CloseTest,
    ::testing::Values(CloseCase{"CtrlW", [](Desktop& d, ::Window w) { press(d, w, "ctrl+w"); }},
                      CloseCase{"CtrlQ", [](Desktop& d, ::Window w) { press(d, w, "ctrl+q"); }},
                      CloseCase{"WindowManager",
                                [](Desktop& d, ::Window w) { d.close_via_window_manager(w); }}),
    [](const auto& info) { return std::string(info.param.name); });

// Ctrl+M is no minimise key on a Linux desktop; applications use it (a notebook leaves its edit
// mode with it), so the page gets it and the window stays as it is.
TEST_F(WindowTest, CtrlMReachesThePageAndTheWindowStays) {
  auto app = AppProcess::start(*desktop);
  ASSERT_TRUE(app);
  auto window = app->wait_for_window();
  ASSERT_TRUE(window) << app->standard_error();
  ASSERT_TRUE(app->page_eventually(on_host_page() + " && window.quillmoor"));
  app->value(
      "if (document.activeElement) document.activeElement.blur();"
      "window.keys = [];"
      "addEventListener('keydown', (e) => keys.push((e.ctrlKey ? 'ctrl+' : '') + e.key), true);"
      "return true;");
  press(*desktop, *window, "ctrl+m");
  // The sentinel, down the same path: once it is there, a minimise would have been too.
  press(*desktop, *window, "x");
  ASSERT_TRUE(app->page_eventually("keys.includes('x')")) << app->value("return keys;");
  EXPECT_EQ(app->value("return keys.includes('ctrl+m');"), true) << app->value("return keys;");
  EXPECT_EQ(desktop->wm_state(*window), WmState::normal);
}

TEST_F(WindowTest, WithoutWindowMainStartUpAborts) {
  AppOptions options;
  options.binary = QUILLMOOR_NO_MAIN_BINARY;
  auto app = AppProcess::start(*desktop, options);
  ASSERT_TRUE(app);
  auto status = app->wait_exit(20s);
  ASSERT_TRUE(status) << "still running";
  EXPECT_EQ(*status, (ExitStatus{false, SIGABRT}));
  std::string error = app->standard_error();
  EXPECT_NE(error.find("thread 'main' failed at app/src/setup.cpp:"), std::string::npos) << error;
  EXPECT_NE(error.find("failed to get window `main`: no window with that label"), std::string::npos)
      << error;
  EXPECT_TRUE(eventually([&] { return desktop->managed_windows().empty(); }, 5s));
}

}  // namespace
}  // namespace quillmoor::test
