// What a screen reader hears of the main window, which GTK 4.8 says for the web view inside it:
// the window's accessible name follows the frame, loading, failed with the failure's reason, and
// loaded with the application's title.

#include "e2e_fixture.h"

namespace quillmoor::test {
namespace {

using namespace std::chrono_literals;

class AccessibleStateTest : public DesktopTest {
 protected:
  Json main_window(AppProcess& app) {
    for (const auto& window : app.windows()) {
      if (window.value("title", "") == "Quillmoor") return window.value("accessible", Json());
    }
    return Json();
  }
  bool says(AppProcess& app, const std::string& name, const std::string& description) {
    return eventually(
        [&] {
          const Json said = main_window(app);
          return said.value("name", "") == name && said.value("description", "?") == description;
        },
        20s);
  }
};

TEST_F(AccessibleStateTest, TheWindowSaysLoadingTheFailureAndTheApplicationsTitle) {
  ASSERT_TRUE(start_remote());
  ASSERT_TRUE(remote->set_mode("hold"));
  auto app = start_app();
  ASSERT_TRUE(app);
  EXPECT_TRUE(says(*app, "Quillmoor \u2014 loading", "")) << main_window(*app).dump();

  ASSERT_TRUE(remote->set_mode("refuse"));
  ASSERT_TRUE(
      app->page_eventually("document.getElementById('error').style.display === 'flex'", 30s));
  EXPECT_TRUE(
      says(*app, "Quillmoor \u2014 connection failed: The server could not be reached.", ""))
      << main_window(*app).dump();

  // It comes back by itself, and the window names the application's page.
  ASSERT_TRUE(remote->set_mode("serve"));
  ASSERT_TRUE(frame_loaded(*app)) << app->standard_error();
  ASSERT_TRUE(frame_ready());
  const Json title = in_frame("return document.title;");
  ASSERT_TRUE(title["value"].is_string() && !title["value"].get<std::string>().empty())
      << title.dump();
  EXPECT_TRUE(says(*app, "Quillmoor \u2014 " + title["value"].get<std::string>(), ""))
      << main_window(*app).dump();
  // A title the application sets later is followed.
  in_frame("document.title = 'Inbox (3)'; return true;");
  EXPECT_TRUE(says(*app, "Quillmoor \u2014 Inbox (3)", "")) << main_window(*app).dump();
}

}  // namespace
}  // namespace quillmoor::test
