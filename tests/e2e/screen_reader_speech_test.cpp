// What a real screen reader says of the main window, on a GTK that keeps the web view's own
// accessible tree out of the window's: the window's state as it changes, the failure with its
// reason, and the application once it has loaded.

#include "e2e_fixture.h"
#include "screen_reader.h"

namespace quillmoor::test {
namespace {

using namespace std::chrono_literals;

class ScreenReaderTest : public DesktopTest {};

TEST_F(ScreenReaderTest, OrcaSaysLoadingTheFailureWithItsReasonAndTheApplication) {
  auto reader = ScreenReader::start(*desktop);
  ASSERT_TRUE(reader) << "orca did not start";
  ASSERT_TRUE(start_remote());
  ASSERT_TRUE(remote->set_mode("hold"));
  auto app = start_app();
  ASSERT_TRUE(app);
  const auto loading = reader->hears("Quillmoor \u2014 loading");
  EXPECT_TRUE(loading) << reader->transcript();

  ASSERT_TRUE(remote->set_mode("refuse"));
  ASSERT_TRUE(
      app->page_eventually("document.getElementById('error').style.display === 'flex'", 30s));
  // The cut connection fails first; the retry that follows by itself finds the port closed.
  EXPECT_TRUE(reader->hears("Quillmoor \u2014 connection failed: The server could not be reached.",
                            loading.value_or(0), 30s))
      << reader->transcript();

  // Try Again, which has the keyboard, loads the application.
  ASSERT_TRUE(remote->set_mode("serve"));
  const std::size_t before_retry = reader->said().size();
  desktop->xdotool({"key", "--clearmodifiers", "Return"});
  EXPECT_TRUE(reader->hears("Quillmoor \u2014 loading", before_retry))
      << reader->transcript(before_retry);
  ASSERT_TRUE(frame_loaded(*app)) << app->standard_error();
  ASSERT_TRUE(frame_ready());
  const Json title = in_frame("return document.title;");
  ASSERT_TRUE(title["value"].is_string()) << title.dump();
  EXPECT_TRUE(reader->hears("Quillmoor \u2014 " + title["value"].get<std::string>(), before_retry))
      << reader->transcript(before_retry);
}

}  // namespace
}  // namespace quillmoor::test
