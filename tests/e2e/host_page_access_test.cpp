// What a screen reader and a keyboard user get of the host page: a loader that says it is busy,
// a failure that is announced and has the keyboard on Try Again each time it shows, a frame that
// is hidden until it shows; and no motion for those who ask for less.

#include <filesystem>
#include <fstream>

#include "e2e_fixture.h"

namespace quillmoor::test {
namespace {

using namespace std::chrono_literals;

class HostPageAccessTest : public DesktopTest {
 protected:
  static bool failure_shows(AppProcess& app, int attempt) {
    return app.page_eventually(
        "attempt >= " + std::to_string(attempt) +
            " && getComputedStyle(document.getElementById('error')).display === 'flex'",
        30s);
  }
};

TEST_F(HostPageAccessTest, TheLoaderAndTheFailureSpeakAndTryAgainKeepsTheKeyboard) {
  ASSERT_TRUE(start_remote());
  ASSERT_TRUE(remote->set_mode("refuse"));
  auto app = start_app();
  ASSERT_TRUE(app);
  const std::string state =
      "const loader = document.getElementById('loader');"
      "const frame = document.getElementById('app-frame');"
      "return {busy: loader?.getAttribute('aria-busy'),"
      "  progress: document.getElementById('spinner')?.getAttribute('role'),"
      "  label: document.getElementById('spinner')?.getAttribute('aria-label'),"
      "  alert: document.getElementById('error')?.getAttribute('role'),"
      "  focus: document.activeElement ? document.activeElement.textContent : null,"
      "  frameHidden: frame.getAttribute('aria-hidden'), frameInert: frame.inert,"
      "  frameTitle: frame.title};";

  ASSERT_TRUE(failure_shows(*app, 1));
  Json first = app->value(state);
  EXPECT_EQ(first["busy"], "false") << first;
  EXPECT_EQ(first["progress"], "progressbar") << first;
  EXPECT_EQ(first["label"], "Loading the application") << first;
  EXPECT_EQ(first["alert"], "alert") << first;
  EXPECT_EQ(first["focus"], "Try Again") << first;
  EXPECT_EQ(first["frameHidden"], "true") << first;
  EXPECT_EQ(first["frameInert"], true) << first;

  // The window tries again by itself, which hides the failure for a moment; when it is back, so
  // is the keyboard on Try Again.
  app->value("document.getElementById('retry-btn').blur(); return true;");
  ASSERT_TRUE(failure_shows(*app, 2)) << app->value("return attempt;");
  Json second = app->value(state);
  EXPECT_EQ(second["focus"], "Try Again") << second;

  // The server comes back: the frame shows, and is no longer hidden from anyone.
  ASSERT_TRUE(remote->set_mode("serve"));
  ASSERT_TRUE(frame_loaded(*app)) << app->standard_error();
  Json loaded = app->value(state);
  EXPECT_TRUE(loaded["frameHidden"].is_null()) << loaded;
  EXPECT_EQ(loaded["frameInert"], false) << loaded;
  EXPECT_EQ(loaded["frameTitle"], "Application") << loaded;
}

// GTK's animations setting is what the desktop's "reduce motion" writes; the page hears it as
// prefers-reduced-motion, and the spinner stands still.
TEST_F(HostPageAccessTest, ReducedMotionStopsTheSpinner) {
  const std::string spinner =
      "return {reduce: matchMedia('(prefers-reduced-motion: reduce)').matches,"
      "  animation: getComputedStyle(document.getElementById('spinner')).animationName};";
  {
    auto app = start_app();
    ASSERT_TRUE(app);
    EXPECT_EQ(app->value(spinner), (Json{{"reduce", false}, {"animation", "spin"}}));
  }
  TempDir config;
  std::filesystem::create_directories(config.file("gtk-4.0"));
  std::ofstream(config.file("gtk-4.0/settings.ini")) << "[Settings]\ngtk-enable-animations=false\n";
  AppOptions options;
  options.env["XDG_CONFIG_HOME"] = config.path();
  auto app = start_app(options);
  ASSERT_TRUE(app);
  EXPECT_EQ(app->value(spinner), (Json{{"reduce", true}, {"animation", "none"}}));
}

}  // namespace
}  // namespace quillmoor::test
