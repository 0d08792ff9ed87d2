// The desktop's text scale, as a settings daemon publishes it (XSETTINGS' Xft/DPI): the remote
// application keeps its 1000 × 600 CSS viewport and its text grows, at the start and when the
// desktop changes the scale while the window is open.

#include "e2e_fixture.h"
#include "xsettings.h"

namespace quillmoor::test {
namespace {

using namespace std::chrono_literals;

class TextScaleTest : public DesktopTest {
 protected:
  // The frame's viewport and the drawn size of text set at 20 px: [width, height, font size].
  Json measure() {
    return in_frame(
        "let p = document.getElementById('scaled');"
        "if (!p) { p = document.createElement('p'); p.id = 'scaled';"
        "  p.style.fontSize = '20px'; p.textContent = 'Aa'; document.body.append(p); }"
        "return [innerWidth, innerHeight, getComputedStyle(p).fontSize];");
  }
  bool measures(const Json& expected) {
    return eventually([&] { return measure().value("value", Json()) == expected; }, 15s);
  }
};

TEST_F(TextScaleTest, TheApplicationKeepsItsViewportAndItsTextFollowsTheDesktop) {
  ASSERT_EQ(desktop->kind(), DesktopKind::x11) << "XSETTINGS is an X11 desktop's";
  auto settings = XSettings::start(desktop->env().at("DISPLAY"), {{"Xft/DPI", 147456}});
  ASSERT_TRUE(settings) << "no settings manager";
  ASSERT_TRUE(start_remote());
  auto app = start_app();
  ASSERT_TRUE(app);
  ASSERT_TRUE(frame_loaded(*app));
  ASSERT_TRUE(frame_ready());
  EXPECT_TRUE(measures(Json::array({1000, 600, "30px"}))) << measure().dump();
  // The host page around the frame, which draws the loader and the failure screen, likewise.
  EXPECT_EQ(app->value("return [innerWidth, innerHeight];"), Json::array({1000, 600}));

  const struct {
    int dpi;
    const char* font;
  } changes[] = {{196608, "40px"}, {98304, "20px"}, {147456, "30px"}};
  for (const auto& change : changes) {
    settings->set({{"Xft/DPI", change.dpi}});
    EXPECT_TRUE(measures(Json::array({1000, 600, change.font})))
        << change.dpi << ": " << measure().dump();
  }
}

}  // namespace
}  // namespace quillmoor::test
