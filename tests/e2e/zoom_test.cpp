// Zoom of the program's window main: its settings leave the zoom keys off. (A window that turns
// them on is the shell's GTK test.)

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

// Window main keeps zoom_hotkeys off: Ctrl+Plus reaches the page instead of zooming it, and a
// level remembered from elsewhere is not applied.
TEST_F(ZoomTest, WindowMainIsNotZoomedByCtrlPlusNorByARememberedLevel) {
  const std::string folder = options.data_home + "/com.norvane.quillmoor";
  ASSERT_EQ(std::system(("mkdir -p '" + folder + "'").c_str()), 0);
  const std::string remembered = "{\"format\": 1, \"zoom\": 1.5}";
  std::ofstream(remembered_path()) << remembered;
  auto app = start_app(options);
  ASSERT_TRUE(app);
  ASSERT_TRUE(frame_loaded(*app));
  EXPECT_TRUE(width_becomes(*app, 1000)) << app->value("return window.innerWidth;");
  // The host page takes the keys, and writes down each one it sees.
  app->value(
      "if (document.activeElement) document.activeElement.blur();"
      "window.keys = [];"
      "addEventListener('keydown', (e) => keys.push((e.ctrlKey ? 'ctrl+' : '') + e.key), true);"
      "return true;");
  press(*app, "ctrl+plus");
  // The sentinel: a plain key down the same path, after Ctrl+Plus. Once it is there, a zoom
  // would have been too.
  press(*app, "x");
  ASSERT_TRUE(app->page_eventually("keys.includes('x')")) << app->value("return keys;");
  EXPECT_EQ(app->value("return keys.includes('ctrl++');"), true) << app->value("return keys;");
  EXPECT_EQ(app->value("return window.innerWidth;"), 1000);
  EXPECT_EQ(read_file(remembered_path()), remembered);
}

TEST_F(ZoomTest, ADamagedFileIsIgnoredWithOneLine) {
  const std::string folder = options.data_home + "/com.norvane.quillmoor";
  ASSERT_EQ(std::system(("mkdir -p '" + folder + "'").c_str()), 0);
  std::ofstream(remembered_path()) << "{\"format\": 1, \"zoom\": 1.";
  auto app = start_app(options);
  ASSERT_TRUE(app);
  EXPECT_TRUE(width_becomes(*app, 1000));
  EXPECT_NE(app->standard_error().find("ignoring " + remembered_path()), std::string::npos)
      << app->standard_error();
}

}  // namespace
}  // namespace quillmoor::test
