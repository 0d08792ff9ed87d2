// What an application leaves behind when it goes, on a backend without a platform.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fake_backend.h"
#include "shell/app.h"

namespace shell {
namespace {

using namespace std::chrono_literals;
using testing::FakeBackend;
using testing::FakeBackendLog;

// The tray items and timers of a backend are its own: a tray icon that a page made, or the frame
// watch's timer, that is still there when the backend goes would reach a desktop or a loop that
// has gone with it.
TEST(ApplicationTeardown, NothingOfTheBackendsIsInUseWhenItGoes) {
  auto log = std::make_shared<FakeBackendLog>();
  Context context;
  context.identity = {"demoapp", "1.0.0", "org.example.demoapp"};
  context.local_scheme = "demoapp";
  WindowSettings main;
  main.label = "main";
  main.content_url = "index.html";
  context.windows = {main};
  context.watched_frame = WatchedFrame{"main", "https://app.example/", 8000ms};
  Capability trays;
  trays.windows = {"main"};
  trays.local = true;
  trays.permissions = {"core:tray:default"};
  auto rules = AccessRules::resolve({trays});
  ASSERT_TRUE(rules);
  context.access_rules = std::move(rules).value();
  {
    auto app = Builder{}.build(std::move(context), std::make_unique<FakeBackend>(log));
    ASSERT_TRUE(app);
    app.value().run_loop();
    WindowDelegate& delegate = log->windows.at(0).delegate;
    // The page's document arms the watch's no-answer timer; the page makes a tray icon.
    delegate.on_document("demoapp://localhost/index.html");
    std::vector<bool> answers;
    delegate.on_message(PageMessage{"plugin:tray|new", R"({"options":{"id":"t"}})",
                                    "demoapp://localhost/index.html",
                                    [&](bool ok, std::string) { answers.push_back(ok); }});
    log->platform.run_posted_work();
    ASSERT_EQ(answers, std::vector<bool>{true});
    ASSERT_EQ(log->platform.pending_timers.size(), 1u);
    ASSERT_EQ(log->desktop.trays.size(), 1u);
  }
  ASSERT_TRUE(log->left_when_backend_went);
  EXPECT_EQ(log->left_when_backend_went->trays, 0) << "the page's tray icon";
  EXPECT_EQ(log->left_when_backend_went->timers, 0u) << "the frame watch's timer";
}

}  // namespace
}  // namespace shell
