// Zoom of the window's page by keys and wheel, and the level kept across restarts.

#include <fstream>

#include "e2e_fixture.h"

namespace quillmoor::test {
namespace {

using namespace std::chrono_literals;

class ZoomTest : public DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    ASSERT_TRUE(start_remote());
    options.data_home = data.file("data");
  }

  std::string remembered_path() const {
    return options.data_home + "/com.norvane.quillmoor/remembered.json";
  }

  void press(AppProcess& app, const std::string& keys) {
    desktop->xdotool({"windowactivate", "--sync", std::to_string(app.window())});
    desktop->xdotool({"key", "--clearmodifiers", keys});
  }

  // The page's width in CSS pixels: the window's 1000 device pixels over the zoom level.
  static bool width_becomes(AppProcess& app, int css_pixels) {
    return app.page_eventually("window.innerWidth === " + std::to_string(css_pixels), 5s);
  }

  TempDir data;
  AppOptions options;
};

TEST_F(ZoomTest, CtrlPlusTwiceIsStillThereAfterARestart) {
  {
    auto first = start_app(options);
    ASSERT_TRUE(first);
    ASSERT_TRUE(frame_loaded(*first));
    EXPECT_TRUE(width_becomes(*first, 1000));
    press(*first, "ctrl+plus");
    ASSERT_TRUE(width_becomes(*first, 909)) << first->value("return window.innerWidth;");
    press(*first, "ctrl+plus");
    ASSERT_TRUE(width_becomes(*first, 833)) << first->value("return window.innerWidth;");
    first->value("quillmoor.invoke('close_app');");
    ASSERT_TRUE(first->wait_exit(15s));
  }
  auto second = start_app(options);
  ASSERT_TRUE(second);
  EXPECT_TRUE(width_becomes(*second, 833)) << second->value("return window.innerWidth;");

  // Ctrl+0 goes back to 100 %, Ctrl+Minus below it, Ctrl with the wheel up one step.
  press(*second, "ctrl+0");
  EXPECT_TRUE(width_becomes(*second, 1000));
  press(*second, "ctrl+minus");
  EXPECT_TRUE(width_becomes(*second, 1111));
  Rect at = desktop->frame_geometry(second->window());
  desktop->xdotool({"mousemove", std::to_string(at.x + 500), std::to_string(at.y + 300), "keydown",
                    "ctrl", "click", "4", "keyup", "ctrl"});
  EXPECT_TRUE(width_becomes(*second, 1000)) << second->value("return window.innerWidth;");
}

TEST_F(ZoomTest, ADamagedFileIsIgnoredWithOneLineAndReplacedByTheNextChange) {
  const std::string folder = options.data_home + "/com.norvane.quillmoor";
  ASSERT_EQ(std::system(("mkdir -p '" + folder + "'").c_str()), 0);
  std::ofstream(remembered_path()) << "{\"format\": 1, \"zoom\": 1.";
  auto app = start_app(options);
  ASSERT_TRUE(app);
  EXPECT_TRUE(width_becomes(*app, 1000));
  EXPECT_NE(app->standard_error().find("ignoring " + remembered_path()), std::string::npos)
      << app->standard_error();
  press(*app, "ctrl+plus");
  ASSERT_TRUE(width_becomes(*app, 909));
  const Json saved = Json::parse(read_file(remembered_path()), nullptr, false);
  ASSERT_TRUE(saved.is_object()) << read_file(remembered_path());
  EXPECT_DOUBLE_EQ(saved.value("zoom", 0.0), 1.1);
}

}  // namespace
}  // namespace quillmoor::test
