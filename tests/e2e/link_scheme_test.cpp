// The program's own link scheme: `quillmoor:<path>` is that path of the remote application, handed
// to the running window as an https link of its origin is; a scheme link that names a host, or
// reads as one, opens nothing. A link given while the application is still loading is followed
// once it has loaded.

#include "e2e_fixture.h"

namespace quillmoor::test {
namespace {

using namespace std::chrono_literals;

class LinkSchemeTest : public DesktopTest {
 protected:
  void start_again_with(const std::string& link) {
    AppOptions options;
    options.arguments = {link};
    auto again = AppProcess::start(*desktop, options);
    ASSERT_TRUE(again);
    auto status = again->wait_exit(20s);
    ASSERT_TRUE(status) << "the second start did not end";
    EXPECT_EQ(*status, (ExitStatus{true, 0})) << again->standard_error();
  }

  bool frame_loads(const std::string& path) {
    const std::string line = "log load " + path;
    return remote
        ->wait_line([&](std::string_view l) { return l == line || l.starts_with(line + " "); }, 20s)
        .has_value();
  }
};

TEST_F(LinkSchemeTest, ASchemeLinkOpensItsPathAndOneThatNamesAHostIsRefused) {
  ASSERT_TRUE(start_remote());
  auto app = start_app();
  ASSERT_TRUE(app);
  ASSERT_TRUE(frame_loaded(*app));
  ASSERT_TRUE(frame_ready());
  remote->drop_pending();

  start_again_with("quillmoor:links?from=scheme#top");
  ASSERT_TRUE(frame_loads("/links")) << app->standard_error();
  ASSERT_TRUE(frame_ready());
  EXPECT_EQ(in_frame("return location.href;")["value"], remote->url("/links?from=scheme#top"));

  // The same server under its other name is another origin: each of these would reach it there.
  const std::string foreign = "localhost:" + std::to_string(remote->port()) + "/foreign-only";
  const struct {
    std::string link;
    const char* reason;
  } refused[] = {
      {"quillmoor://" + foreign, "a link of its scheme names no host"},
      {"quillmoor:@" + foreign, "it reads as a user name"},
      {"quillmoor:/\\" + foreign, "it holds a backslash"},
      {"quillmoor:\\\\" + foreign, "it holds a backslash"},
  };
  for (const auto& c : refused) start_again_with(c.link);
  // The sentinel, down the same path: a scheme link of the application's own root.
  start_again_with("quillmoor:");
  ASSERT_TRUE(frame_loads("/")) << app->standard_error();
  for (const auto& line : remote->lines()) {
    EXPECT_FALSE(line.find("/foreign-only") != std::string::npos) << line;
  }
  for (const auto& c : refused) {
    EXPECT_NE(
        app->standard_error().find("quillmoor: the link " + c.link + " is not opened: " + c.reason),
        std::string::npos)
        << c.link << "\n"
        << app->standard_error();
  }
  EXPECT_TRUE(app->running());
}

TEST_F(LinkSchemeTest, ALinkGivenWhileTheApplicationLoadsIsFollowedOnceItHasLoaded) {
  ASSERT_TRUE(start_remote());
  ASSERT_TRUE(remote->set_mode("hold"));
  auto app = start_app();
  ASSERT_TRUE(app);
  // The application's first answer is held: the frame has not loaded when the link comes.
  ASSERT_TRUE(remote->wait_line("request GET / "));
  start_again_with("quillmoor:links?from=early");
  EXPECT_EQ(app->value("return document.getElementById('loader') !== null;"), true);
  ASSERT_TRUE(remote->set_mode("serve"));
  ASSERT_TRUE(frame_loaded(*app));
  ASSERT_TRUE(frame_loads("/links")) << app->standard_error();
  ASSERT_TRUE(frame_ready());
  EXPECT_EQ(in_frame("return location.href;")["value"], remote->url("/links?from=early"));
}

}  // namespace
}  // namespace quillmoor::test
