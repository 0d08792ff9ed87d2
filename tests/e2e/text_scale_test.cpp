// The desktop's text scale, as a settings daemon publishes it (XSETTINGS' Xft/DPI): the window
// grows by it and its page is zoomed by it, so the remote application keeps its 1000 × 600 CSS
// viewport with everything larger; a window that would not fit the work area is as large as fits,
// and the viewport shrinks on that side alone. A change while the window is open resizes it. A
// popup keeps its size and grows its text.

#include "e2e_fixture.h"
#include "xsettings.h"

namespace quillmoor::test {
namespace {

using namespace std::chrono_literals;

constexpr int kDpi96 = 98304;

class TextScaleTest : public DesktopTest {
 protected:
  void SetUp() override {}  // each test starts the desktop with the screen it needs

  // The desktop, a settings manager at `dpi`, the sample application and the program framing it.
  void start_at(const std::string& screen, int dpi) {
    desktop = Desktop::start(DesktopKind::x11, screen);
    ASSERT_TRUE(desktop) << "no virtual desktop";
    const std::string display = desktop->env().at("DISPLAY");
    settings = XSettings::start(display, {{"Xft/DPI", dpi}});
    ASSERT_TRUE(settings) << "no settings manager";
    ASSERT_TRUE(start_remote());
    app = start_app();
    ASSERT_TRUE(app);
    ASSERT_TRUE(frame_loaded(*app));
    ASSERT_TRUE(frame_ready());
  }

  // [window width, window height, frame's innerWidth, innerHeight, the font size the page set]
  Json measure() {
    const Rect window = desktop->frame_geometry(app->window());
    const Json page = in_frame(
        "let p = document.getElementById('scaled');"
        "if (!p) { p = document.createElement('p'); p.id = 'scaled';"
        "  p.style.fontSize = '20px'; p.textContent = 'Aa'; document.body.append(p); }"
        "return [innerWidth, innerHeight, getComputedStyle(p).fontSize];");
    const Json v = page.value("value", Json::array({0, 0, ""}));
    return Json::array({window.width, window.height, v[0], v[1], v[2]});
  }
  bool measures(const Json& expected) {
    return eventually([&] { return measure() == expected; }, 15s);
  }

  std::unique_ptr<XSettings> settings;
  std::unique_ptr<AppProcess> app;
};

// The page is zoomed, not its text: its 20 px stay 20 CSS px, drawn at 30.
TEST_F(TextScaleTest, TheWindowGrowsByTheScaleAndTheApplicationKeepsItsViewport) {
  ASSERT_NO_FATAL_FAILURE(start_at("1920x1200x24", kDpi96 * 3 / 2));
  EXPECT_TRUE(measures(Json::array({1500, 900, 1000, 600, "20px"}))) << measure().dump();
  // The host page around the frame, which draws the loader and the failure screen, likewise.
  EXPECT_EQ(app->value("return [innerWidth, innerHeight];"), Json::array({1000, 600}));
  // Fixed at that size: the window manager is told it cannot be made larger or smaller.
  const SizeHints hints = desktop->size_hints(app->window());
  EXPECT_EQ(std::vector({hints.min_width, hints.min_height, hints.max_width, hints.max_height}),
            std::vector({1500, 900, 1500, 900}));
}

TEST_F(TextScaleTest, AWindowThatDoesNotFitTheWorkAreaShrinksItsViewportOnThatSideAlone) {
  const struct {
    const char* name;
    const char* screen;
    Json expected;
  } cases[] = {
      {"too narrow", "1280x1024x24", Json::array({1280, 900, 853, 600, "20px"})},
      {"too low", "1920x860x24", Json::array({1500, 860, 1000, 573, "20px"})},
      {"too small both ways", "1280x800x24", Json::array({1280, 800, 853, 533, "20px"})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(start_at(c.screen, kDpi96 * 3 / 2));
    EXPECT_TRUE(measures(c.expected)) << measure().dump();
    app.reset();
    settings.reset();
    remote.reset();
    desktop.reset();
  }
}

TEST_F(TextScaleTest, AChangeOfTheScaleWhileTheWindowIsOpenResizesIt) {
  ASSERT_NO_FATAL_FAILURE(start_at("1920x1200x24", kDpi96));
  EXPECT_TRUE(measures(Json::array({1000, 600, 1000, 600, "20px"}))) << measure().dump();
  const struct {
    int dpi;
    Json expected;
  } changes[] = {
      {kDpi96 * 3 / 2, Json::array({1500, 900, 1000, 600, "20px"})},
      {kDpi96 * 5 / 4, Json::array({1250, 750, 1000, 600, "20px"})},
      // 2000 × 1200 does not fit the 1920 wide screen.
      {kDpi96 * 2, Json::array({1920, 1200, 960, 600, "20px"})},
      {kDpi96, Json::array({1000, 600, 1000, 600, "20px"})},
  };
  for (const auto& change : changes) {
    settings->set({{"Xft/DPI", change.dpi}});
    EXPECT_TRUE(measures(change.expected)) << change.dpi << ": " << measure().dump();
  }
}

// A sign-in popup keeps the size its opener asked for and grows its text; what it does to its own
// view leaves the window's page zoomed as it was.
TEST_F(TextScaleTest, APopupKeepsItsSizeAndGrowsItsText) {
  ASSERT_NO_FATAL_FAILURE(start_at("1920x1200x24", kDpi96 * 3 / 2));
  remote->drop_pending();
  in_frame("setTimeout(() => { location.href = '/links'; }, 0); return true;");
  ASSERT_TRUE(remote->wait_line("log load /links", 15s));
  ASSERT_TRUE(frame_ready());
  const Json at = in_frame(
      "const r = document.getElementById('signin').getBoundingClientRect();"
      "return [r.x + r.width / 2, r.y + r.height / 2];");
  ASSERT_EQ(at.value("ok", false), true) << at.dump();
  // The page's CSS pixels are 1.5 of the window's.
  click_in_window(*app, static_cast<int>(at["value"][0].get<double>() * 1.5),
                  static_cast<int>(at["value"][1].get<double>() * 1.5));
  const std::string title = "127.0.0.1:" + std::to_string(remote->port()) + " \u2014 Sign in";
  ASSERT_TRUE(eventually([&] { return desktop->windows_titled(title).size() == 1; }, 20s))
      << app->windows().dump();
  const auto popup_measures = [&] {
    return in_frame(
               "const d = window.signinPopup.document; const p = d.createElement('p');"
               "p.style.fontSize = '20px'; d.body.append(p);"
               "return [signinPopup.innerWidth, signinPopup.innerHeight,"
               "        signinPopup.getComputedStyle(p).fontSize];")
        .value("value", Json());
  };
  // Its 500 × 600 less the site's header along its top: a page zoom would leave two thirds.
  ASSERT_TRUE(eventually([&] { return popup_measures()[2] == "30px"; })) << popup_measures();
  const Json scaled = popup_measures();
  EXPECT_GT(scaled[0].get<int>(), 480) << scaled;
  EXPECT_GT(scaled[1].get<int>(), 500) << scaled;
  EXPECT_EQ(measure(), Json::array({1500, 900, 1000, 600, "20px"}));
  // Back at scale 1 the popup keeps its width; only the header's own text, which GTK scales,
  // gives the page a pixel or two of height.
  settings->set({{"Xft/DPI", kDpi96}});
  ASSERT_TRUE(eventually([&] { return popup_measures()[2] == "20px"; })) << popup_measures();
  const Json unscaled = popup_measures();
  EXPECT_EQ(unscaled[0], scaled[0]) << unscaled;
  EXPECT_NEAR(unscaled[1].get<int>(), scaled[1].get<int>(), 3) << unscaled;
}

// The strip lies over the application's header, 40 CSS px high: 60 of the window's at 1.5. A
// drag from 50 down moves the window.
TEST_F(TextScaleTest, TheDragStripGrowsWithTheApplicationsHeader) {
  ASSERT_NO_FATAL_FAILURE(start_at("1920x1200x24", kDpi96 * 3 / 2));
  ASSERT_TRUE(measures(Json::array({1500, 900, 1000, 600, "20px"}))) << measure().dump();
  EXPECT_TRUE(drag_moves_window(*app, 750, 50));
}

}  // namespace
}  // namespace quillmoor::test
