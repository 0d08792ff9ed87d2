// set_badge and request_attention, the commands that the badge and attention messages become.

#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <vector>

#include "commands.h"
#include "fake_window.h"
#include "reply_log.h"
#include "shell/seam/backend.h"

namespace quillmoor {
namespace {

using shell::Bytes;
using shell::Json;
using shell::testing::Answer;
using shell::testing::FakeWindow;
using shell::testing::invocation;
using shell::testing::ReplyLog;
using shell::testing::resolved;

// The program's own platform; these commands never reach it.
shell::Platform& program_platform() {
  // The backend is built on the first call and kept until the program exits, so the platform
  // reference handed to each handler outlives the fixture that uses it.
  static const std::unique_ptr<shell::Backend> backend = shell::make_backend();
  return backend->platform();
}

// Notes the launcher states it is sent; shows no tray.
struct LauncherLog final : shell::Desktop {
  std::span<const shell::DesktopFeature> unsupported_features() const override { return {}; }
  std::unique_ptr<shell::TrayItem> add_tray_item(const shell::TrayState&,
                                                 shell::TrayEvents) override {
    return nullptr;
  }
  bool tray_host_present() const override { return false; }
  // Appends instead of keeping the latest state, so a test can check how many updates went out and
  // in what order.
  void set_launcher(const shell::LauncherState& state) override { sent.push_back(state); }
  bool starts_at_login() const override { return false; }
  shell::Expected<shell::Ok> set_start_at_login(bool) override { return shell::Ok{}; }
  std::vector<shell::LauncherState> sent;
};

// gtest builds a new fixture for each test, so the log and the presence start afresh. The order of
// the members matters: presence is made from desktop, and handle from the address of presence.
class PresenceCommands : public ::testing::Test {
 protected:
  Answer call(const std::string& name, shell::Payload args) {
    auto log = std::make_shared<ReplyLog>();
    auto call = invocation(name, std::move(args), log, shell::Window(window));
    EXPECT_TRUE(handle(call));
    // A missing reply becomes text that equals no expected answer, so the comparison fails instead
    // of front() reading an empty vector.
    return log->answers.empty() ? Answer{false, "<no answer>"} : log->answers.front();
  }

  LauncherLog desktop;
  shell::Presence presence{desktop, "com.norvane.quillmoor", std::nullopt};
  // The handler gets a shared pointer to a pointer, so the inner one can be null while no
  // application exists yet; the last test relies on that.
  shell::CommandHandler handle =
      make_command_handler(program_platform(), OpenerSettings{"/nonexistent/opener", {}, {}},
                           std::make_shared<shell::Presence*>(&presence));
  std::shared_ptr<FakeWindow> window = std::make_shared<FakeWindow>();
};

TEST_F(PresenceCommands, SetBadgeTakesOnlyACountAndSendsEachChange) {
  EXPECT_EQ(call("set_badge", Json{{"count", 4}}), resolved(nullptr));
  EXPECT_EQ(call("set_badge", Json{{"count", 4}}), resolved(nullptr));
  const Answer refused{false, Json("invalid args `count` for command `set_badge`: expected an "
                                   "integer from 0 to 99999")
                                  .dump()};
  // In order: a string, a fraction, one past the top, one below the bottom, null, a missing key,
  // an array and raw bytes. All must get the same refusal, even where the payload is not an
  // object.
  const shell::Payload wrong[] = {
      Json{{"count", "4"}},     Json{{"count", 4.5}}, Json{{"count", 100000}}, Json{{"count", -1}},
      Json{{"count", nullptr}}, Json::object(),       Json::array({4}),        Bytes{4},
  };
  for (const auto& args : wrong) EXPECT_EQ(call("set_badge", args), refused);
  EXPECT_EQ(call("set_badge", Json{{"count", 0}}), resolved(nullptr));
  // Eleven calls leave two entries: the second 4 changes nothing and the eight refusals never
  // reach the launcher.
  EXPECT_EQ(desktop.sent, (std::vector<shell::LauncherState>{{4, false}, {0, false}}));
  EXPECT_TRUE(window->calls().empty());
}

TEST_F(PresenceCommands, RequestAttentionAsksForTheCallingWindowUnlessItHasTheFocus) {
  EXPECT_EQ(call("request_attention", Json::object()), resolved(nullptr));
  EXPECT_TRUE(window->calls().empty());  // a fake window starts in front, focused
  window->place(true, true, false);
  EXPECT_EQ(call("request_attention", Json::object()), resolved(nullptr));
  EXPECT_EQ(window->calls(), std::vector<std::string>{"urgent"});
  // Two requests but one entry, since the first came while the window had the focus. The count is
  // 0 because no badge was set.
  EXPECT_EQ(desktop.sent, (std::vector<shell::LauncherState>{{0, true}}));
}

TEST(PresenceCommandsBeforeStart, AnswerWithoutAnApplicationYet) {
  auto handle =
      make_command_handler(program_platform(), OpenerSettings{"/nonexistent/opener", {}, {}},
                           std::make_shared<shell::Presence*>(nullptr));
  for (const char* name : {"set_badge", "request_attention"}) {
    auto log = std::make_shared<ReplyLog>();
    auto call = invocation(name, Json{{"count", 1}}, log);
    EXPECT_TRUE(handle(call));
    // Comparing the whole list also proves that exactly one answer was sent, where call() looks at
    // the first alone.
    EXPECT_EQ(log->answers, std::vector<Answer>{resolved(nullptr)});
  }
}

}  // namespace
}  // namespace quillmoor
