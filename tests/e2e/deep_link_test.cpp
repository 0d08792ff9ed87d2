// Links into the remote application: a start of the program with a link on the application's
// origin takes the running window's frame there (or, at the first start, once the application
// has loaded); a link anywhere else is refused with a line on standard error and opens nothing.

#include "e2e_fixture.h"

namespace quillmoor::test {
namespace {

using namespace std::chrono_literals;

class DeepLinkTest : public DesktopTest {
 protected:
  // Starts the program again with `link`, and waits until that start has handed it over and ended.
  void start_again_with(const std::string& link) {
    AppOptions options;
    options.arguments = {link};
    auto again = AppProcess::start(*desktop, options);
    ASSERT_TRUE(again);
    auto status = again->wait_exit(20s);
    ASSERT_TRUE(status) << "the second start did not end";
    EXPECT_EQ(*status, (ExitStatus{true, 0})) << again->standard_error();
  }

  // The frame's document has loaded at `path` on the application's origin.
  bool frame_loads(const std::string& path) {
    const std::string line = "log load " + path;
    return remote
        ->wait_line([&](std::string_view l) { return l == line || l.starts_with(line + " "); }, 20s)
        .has_value();
  }
};

TEST_F(DeepLinkTest, ASecondStartWithALinkTakesTheFrameThereAndAForeignOneGoesNowhere) {
  ASSERT_TRUE(start_remote());
  auto app = start_app();
  ASSERT_TRUE(app);
  ASSERT_TRUE(frame_loaded(*app));
  ASSERT_TRUE(frame_ready());
  remote->drop_pending();

  start_again_with(remote->url("/links?from=link"));
  ASSERT_TRUE(frame_loads("/links")) << app->standard_error();
  ASSERT_TRUE(frame_ready());
  EXPECT_EQ(in_frame("return location.href;")["value"], remote->url("/links?from=link"));
  EXPECT_EQ(desktop->windows_titled("Quillmoor").size(), 1u);

  // The same server under its other name is another origin; then, as the sentinel, a link of the
  // application's own down the same path.
  const std::string foreign =
      "https://localhost:" + std::to_string(remote->port()) + "/foreign-only";
  start_again_with(foreign);
  start_again_with(remote->url("/"));
  ASSERT_TRUE(frame_loads("/"));
  for (const auto& line : remote->lines())
    EXPECT_FALSE(line.starts_with("request GET /foreign-only"));
  EXPECT_NE(app->standard_error().find("quillmoor: the link " + foreign +
                                       " is not opened: it is not on https://127.0.0.1:"),
            std::string::npos)
      << app->standard_error();
  EXPECT_TRUE(app->running());
}

TEST_F(DeepLinkTest, TheFirstStartsLinkIsFollowedOnceTheApplicationHasLoaded) {
  ASSERT_TRUE(start_remote());
  AppOptions options;
  options.arguments = {remote->url("/links")};
  auto app = start_app(options);
  ASSERT_TRUE(app);
  ASSERT_TRUE(frame_loaded(*app));
  EXPECT_TRUE(frame_loads("/links")) << app->standard_error();
}

}  // namespace
}  // namespace quillmoor::test
