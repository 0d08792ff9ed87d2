// Links into the remote application: a start of the program with a link on the application's
// origin takes the running window's frame there; at the first start the link is the frame's
// first address, watched and retried as the root would be. A link anywhere else is refused with a
// line on standard error and opens nothing. A link given while the application is still loading is
// followed once it has loaded.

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

  // The first request of a page of the application (the control requests aside), path only.
  std::string first_page_request() {
    for (const auto& line : remote->lines()) {
      if (!line.starts_with("request GET /") || line.starts_with("request GET /__control")) {
        continue;
      }
      return line.substr(0, line.find(" cookie="));
    }
    return "none";
  }

  // How many times a document loaded at `path`.
  int page_loads(const std::string& path) {
    int count = 0;
    const std::string line = "log load " + path;
    for (const auto& l : remote->lines()) count += l == line || l.starts_with(line + " ");
    return count;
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
  auto app = start_framed();
  ASSERT_TRUE(app);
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

TEST_F(DeepLinkTest, TheFirstStartsLinkIsTheFramesFirstAddress) {
  ASSERT_TRUE(start_remote());
  AppOptions options;
  options.arguments = {remote->url("/links?from=start")};
  auto app = start_app(options);
  ASSERT_TRUE(app);
  ASSERT_TRUE(frame_loaded(*app)) << app->standard_error();
  ASSERT_TRUE(frame_ready());
  EXPECT_EQ(in_frame("return location.href;")["value"], remote->url("/links?from=start"));
  EXPECT_EQ(first_page_request(), "request GET /links");

  // Not followed a second time once loaded: a later start's link is the sentinel.
  start_again_with(remote->url("/"));
  ASSERT_TRUE(frame_loads("/"));
  EXPECT_EQ(page_loads("/links"), 1) << app->standard_error();
}

TEST_F(DeepLinkTest, TheFirstStartsLinkIsWatchedAndTriedAgain) {
  const struct {
    const char* fault;  // nullptr: the server refuses connections
    const char* reason;
  } cases[] = {
      {nullptr, "The server could not be reached."},
      // Known at once only if the watch follows the link's own load.
      {"status 500", "The server answered with an error (HTTP 500)."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault ? c.fault : "refused");
    ASSERT_TRUE(start_remote());
    ASSERT_TRUE(c.fault ? remote->set_fault(c.fault) : remote->set_mode("refuse"));
    AppOptions options;
    options.arguments = {remote->url("/links")};
    auto app = start_app(options);
    ASSERT_TRUE(app);
    // Shorter than the test build's 8 s wait for an answer: the failure was known, not waited.
    ASSERT_TRUE(app->page_eventually(
        "getComputedStyle(document.getElementById('error')).display === 'flex' && "
        "document.getElementById('error-reason').textContent.startsWith(" +
            Json(c.reason).dump() + ")",
        6s))
        << app->standard_error();
    ASSERT_TRUE(c.fault ? remote->set_fault("none") : remote->set_mode("serve"));
    remote->drop_pending();
    app->value("document.querySelector('.retry-btn').click();");
    ASSERT_TRUE(frame_loaded(*app)) << app->standard_error();
    EXPECT_TRUE(frame_loads("/links"));
    EXPECT_EQ(first_page_request(), "request GET /links");
    app->value("quillmoor.invoke('close_app');");
    ASSERT_TRUE(app->wait_exit(15s));
    remote.reset();
  }
}

TEST_F(DeepLinkTest, AFirstStartsForeignLinkLeavesTheRoot) {
  ASSERT_TRUE(start_remote());
  const std::string foreign =
      "https://localhost:" + std::to_string(remote->port()) + "/foreign-only";
  AppOptions options;
  options.arguments = {foreign};
  auto app = start_app(options);
  ASSERT_TRUE(app);
  ASSERT_TRUE(frame_loaded(*app));
  EXPECT_TRUE(frame_loads("/"));
  EXPECT_EQ(first_page_request(), "request GET /");
  EXPECT_TRUE(eventually(
      [&] {
        return app->standard_error().find("quillmoor: the link " + foreign +
                                          " is not opened: it is not on https://127.0.0.1:") !=
               std::string::npos;
      },
      10s))
      << app->standard_error();
  // The root's load came after the refusal was decided; nothing went to the foreign page.
  for (const auto& line : remote->lines())
    EXPECT_FALSE(line.starts_with("request GET /foreign-only"));
}

// A link the web view would not request as written (here: its fragment) is followed once the
// application has loaded at its root.
TEST_F(DeepLinkTest, AFirstStartsLinkWithAFragmentIsFollowedOnceTheApplicationHasLoaded) {
  ASSERT_TRUE(start_remote());
  AppOptions options;
  options.arguments = {remote->url("/links#top")};
  auto app = start_app(options);
  ASSERT_TRUE(app);
  ASSERT_TRUE(frame_loaded(*app));
  EXPECT_TRUE(frame_loads("/links")) << app->standard_error();
  EXPECT_EQ(first_page_request(), "request GET /");
}

// The program's own link scheme: `quillmoor:<path>` is that path of the remote application, handed
// to the running window as an https link of its origin is; a scheme link that names a host, or
// reads as one, opens nothing.
TEST_F(DeepLinkTest, ASchemeLinkOpensItsPathAndOneThatNamesAHostIsRefused) {
  auto app = start_framed();
  ASSERT_TRUE(app);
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

TEST_F(DeepLinkTest, ALinkGivenWhileTheApplicationLoadsIsFollowedOnceItHasLoaded) {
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
