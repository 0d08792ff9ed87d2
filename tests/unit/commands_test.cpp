#include "commands.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "fake_window.h"
#include "reply_log.h"
#include "shell/seam/backend.h"

namespace quillmoor {
namespace {

using namespace std::chrono_literals;
using shell::Bytes;
using shell::Json;
using shell::testing::Answer;
using shell::testing::FakeWindow;
using shell::testing::invocation;
using shell::testing::ReplyLog;
using shell::testing::resolved;

namespace fs = std::filesystem;

// The program's own platform: the children are watched from GLib's main context, as in the
// program.
shell::Platform& program_platform() {
  static const std::unique_ptr<shell::Backend> backend = shell::make_backend();
  return backend->platform();
}

const std::vector<std::string> kDefaultSchemes = {"http", "https", "mailto", "tel"};
constexpr std::string_view kArgumentError = "invalid args `url` for command `open_url`: ";

// Turns the default main context, where child watches and posted work are dispatched, until
// `done` holds or `limit` has passed. Returns whether `done` held.
template <typename Done>
bool pump_until(Done done, std::chrono::milliseconds limit = 10s) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    if (!g_main_context_iteration(nullptr, FALSE)) std::this_thread::sleep_for(1ms);
  }
  return true;
}

void pump_for(std::chrono::milliseconds span) {
  pump_until([] { return false; }, span);
}

std::vector<std::string> lines_of(const fs::path& file) {
  std::vector<std::string> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The line the recording opener writes for one call with `url` and the standard descriptors on
// /dev/null.
std::string opener_line_for(std::string_view url) {
  return "argc=1\targ=" + std::string(url) + "\tfd0=/dev/null\tfd1=/dev/null\tfd2=/dev/null";
}

// A scratch folder for the opener's logs and scripts; the recording opener is pointed at it
// through its environment.
class OpenerTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "quillmoor-commands-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr) << std::strerror(errno);
    dir_ = pattern;
    use_log("opener.log");
    set_mode("record");
  }

  void TearDown() override {
    // A child left hanging by a failed check must not outlive the test.
    for (pid_t pid : hanging_) {
      if (kill(pid, SIGKILL) == 0) pump_until([pid] { return kill(pid, 0) != 0; }, 5s);
    }
    unsetenv("QUILLMOOR_TEST_OPENER_LOG");
    unsetenv("QUILLMOOR_TEST_OPENER_MODE");
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  fs::path use_log(const std::string& name) {
    log_ = dir_ / name;
    setenv("QUILLMOOR_TEST_OPENER_LOG", log_.c_str(), 1);
    return log_;
  }
  static void set_mode(const char* mode) { setenv("QUILLMOOR_TEST_OPENER_MODE", mode, 1); }

  static shell::CommandHandler handler_with(std::string program) {
    return make_command_handler(program_platform(),
                                OpenerSettings{std::move(program), kDefaultSchemes, {}});
  }
  static shell::CommandHandler recording_handler() {
    return handler_with(QUILLMOOR_TEST_RECORDING_OPENER);
  }

  // An opener that notes its pid in `pid_file` and then never ends on its own.
  fs::path hanging_opener(const fs::path& pid_file) {
    const fs::path script = dir_ / "hanging-opener";
    std::ofstream(script) << "#!/bin/sh\n"
                          << "echo $$ >'" << pid_file.string() << ".part'\n"
                          << "mv '" << pid_file.string() << ".part' '" << pid_file.string() << "'\n"
                          << "exec sleep 3600\n";
    fs::permissions(script, fs::perms::owner_all);
    return script;
  }

  pid_t wait_for_pid(const fs::path& pid_file) {
    if (!pump_until([&] { return fs::exists(pid_file); })) return -1;
    pid_t pid = -1;
    std::ifstream(pid_file) >> pid;
    if (pid > 0) hanging_.push_back(pid);
    return pid;
  }

  fs::path dir_;
  fs::path log_;
  std::vector<pid_t> hanging_;
};

// --- the window commands ---------------------------------------------------------------------

struct WindowCommand {
  const char* name;
  const char* operation;
};

const WindowCommand kWindowCommands[] = {
    {"close_app", "request_close"},
    {"minimize_app", "minimize"},
    {"show_window", "show"},
    {"start_drag", "start_drag"},
};

TEST(WindowCommands, EachCallsItsOperationOnceAndAnswersNull) {
  const auto handle = make_command_handler(
      program_platform(), OpenerSettings{"/nonexistent/opener", kDefaultSchemes, {}});
  for (const auto& command : kWindowCommands) {
    SCOPED_TRACE(command.name);
    auto window = std::make_shared<FakeWindow>();
    auto log = std::make_shared<ReplyLog>();
    auto call = invocation(command.name, Json::object(), log, shell::Window(window));

    EXPECT_TRUE(handle(call));
    EXPECT_EQ(window->calls(), std::vector<std::string>{command.operation});
    EXPECT_EQ(log->answers, std::vector<Answer>{resolved(nullptr)});
  }
}

TEST(WindowCommands, IgnoreTheirArguments) {
  const shell::Payload arguments[] = {
      Json::parse(R"({"url":"https://x","label":"other","force":true})"),
      Json::parse("[1,2,3]"),
      Json(nullptr),
      Json("close"),
      Json(7),
      Bytes{},
      Bytes{0, 1, 255},
  };
  const auto handle = make_command_handler(
      program_platform(), OpenerSettings{"/nonexistent/opener", kDefaultSchemes, {}});
  for (const auto& command : kWindowCommands) {
    for (const auto& args : arguments) {
      SCOPED_TRACE(std::string(command.name) + " with " +
                   (std::holds_alternative<Json>(args) ? std::get<Json>(args).dump() : "bytes"));
      auto window = std::make_shared<FakeWindow>();
      auto log = std::make_shared<ReplyLog>();
      auto call = invocation(command.name, args, log, shell::Window(window));

      EXPECT_TRUE(handle(call));
      EXPECT_EQ(window->calls(), std::vector<std::string>{command.operation});
      EXPECT_EQ(log->answers, std::vector<Answer>{resolved(nullptr)});
    }
  }
}

TEST(WindowCommands, AnswerNullWhenTheWindowIsGone) {
  const auto handle = make_command_handler(
      program_platform(), OpenerSettings{"/nonexistent/opener", kDefaultSchemes, {}});
  for (const auto& command : kWindowCommands) {
    SCOPED_TRACE(command.name);
    auto window = std::make_shared<FakeWindow>();
    auto log = std::make_shared<ReplyLog>();
    auto call = invocation(command.name, Json::object(), log, shell::Window(window));
    window.reset();

    EXPECT_TRUE(handle(call));
    EXPECT_EQ(log->answers, std::vector<Answer>{resolved(nullptr)});
  }
}

TEST_F(OpenerTest, NamesThatAreNotExactlyACommandAreLeftAlone) {
  const std::string names[] = {
      "Close_app", "close_app ", "", "open_url2", "plugin:window|close", "OPEN_URL", " open_url",
  };
  const auto handle = recording_handler();
  for (const auto& name : names) {
    SCOPED_TRACE("name \"" + name + "\"");
    auto window = std::make_shared<FakeWindow>();
    auto log = std::make_shared<ReplyLog>();
    auto call = invocation(name, Json{{"url", "https://x"}}, log, shell::Window(window));

    EXPECT_FALSE(handle(call));
    EXPECT_FALSE(call.reply.answered());
    EXPECT_TRUE(log->answers.empty());
    EXPECT_TRUE(window->calls().empty());
  }
  pump_for(200ms);
  EXPECT_FALSE(fs::exists(log_)) << "an opener was started";
}

// --- open_url: its argument ------------------------------------------------------------------

struct ArgumentCase {
  shell::Payload args;
  std::string reason;  // after the common prefix
};

std::string shown(const shell::Payload& args) {
  if (const auto* json = std::get_if<Json>(&args)) return json->dump();
  return "bytes[" + std::to_string(std::get<Bytes>(args).size()) + "]";
}

TEST_F(OpenerTest, OpenUrlRejectsABadArgumentWithItsExactText) {
  const std::string missing = "command open_url missing required key url";
  const ArgumentCase cases[] = {
      {Json::parse("{}"), missing},
      {Json::parse(R"({"URL":"https://x"})"), missing},
      {Json::parse(R"({"href":"https://x"})"), missing},
      {Json::parse("null"), missing},
      {Json::parse("[]"), missing},
      {Json::parse(R"(["url"])"), missing},
      {Json::parse(R"("x")"), missing},
      {Json::parse("5"), missing},
      {Bytes{},
       "command open_url expected a value for key url but the IPC call used a bytes payload"},
      {Bytes{'h', 't', 't', 'p'},
       "command open_url expected a value for key url but the IPC call used a bytes payload"},
      {Json::parse(R"({"url":null})"), "invalid type: null, expected a string"},
      {Json::parse(R"({"url":true})"), "invalid type: boolean `true`, expected a string"},
      {Json::parse(R"({"url":false})"), "invalid type: boolean `false`, expected a string"},
      {Json::parse(R"({"url":5})"), "invalid type: integer `5`, expected a string"},
      {Json::parse(R"({"url":-5})"), "invalid type: integer `-5`, expected a string"},
      {Json::parse(R"({"url":1.5})"), "invalid type: floating point `1.5`, expected a string"},
      {Json::parse(R"({"url":[1]})"), "invalid type: sequence, expected a string"},
      {Json::parse(R"({"url":["https://x"]})"), "invalid type: sequence, expected a string"},
      {Json::parse(R"({"url":{}})"), "invalid type: map, expected a string"},
      {Json::parse(R"({"url":{"href":"https://x"}})"), "invalid type: map, expected a string"},
  };
  const auto handle = recording_handler();
  for (const auto& c : cases) {
    SCOPED_TRACE(shown(c.args));
    auto log = std::make_shared<ReplyLog>();
    auto call = invocation("open_url", c.args, log);

    EXPECT_TRUE(handle(call));
    const std::string text = std::string(kArgumentError) + c.reason;
    EXPECT_EQ(log->answers, std::vector<Answer>{shell::testing::rejected(text)});
  }
  pump_for(200ms);
  EXPECT_FALSE(fs::exists(log_)) << "an opener was started";
}

TEST_F(OpenerTest, OpenUrlIgnoresKeysBesideUrl) {
  const auto handle = recording_handler();
  auto log = std::make_shared<ReplyLog>();
  auto call = invocation(
      "open_url", Json::parse(R"({"url":"https://x.example/","with":"firefox","args":["-a"]})"),
      log);

  EXPECT_TRUE(handle(call));
  ASSERT_TRUE(pump_until([&] { return !log->answers.empty(); }));
  EXPECT_EQ(log->answers, std::vector<Answer>{resolved(nullptr)});
  EXPECT_EQ(lines_of(log_), std::vector<std::string>{opener_line_for("https://x.example/")});
}

// --- open_url: the opener --------------------------------------------------------------------

TEST_F(OpenerTest, OpenUrlHandsTheUrlUnchangedAsTheOnlyArgument) {
  // Characters a shell would act on, to show that none is involved.
  const std::string url = "https://x.example/a%20b?q='1'&r=$(id);x=*&y=!#~";
  const auto handle = recording_handler();
  auto log = std::make_shared<ReplyLog>();
  auto call = invocation("open_url", Json{{"url", url}}, log);

  EXPECT_TRUE(handle(call));
  ASSERT_TRUE(pump_until([&] { return !log->answers.empty(); }));
  // The opener writes its line before it ends; the answer waits for the end.
  EXPECT_EQ(lines_of(log_), std::vector<std::string>{opener_line_for(url)});
  EXPECT_EQ(log->answers, std::vector<Answer>{resolved(nullptr)});
}

TEST_F(OpenerTest, OpenUrlAnswersNullWhateverBecomesOfTheOpener) {
  {
    SCOPED_TRACE("opener fails");
    set_mode("fail");
    const auto handle = recording_handler();
    auto log = std::make_shared<ReplyLog>();
    auto call = invocation("open_url", Json{{"url", "https://x"}}, log);
    EXPECT_TRUE(handle(call));
    ASSERT_TRUE(pump_until([&] { return !log->answers.empty(); }));
    EXPECT_EQ(log->answers, std::vector<Answer>{resolved(nullptr)});
    EXPECT_EQ(lines_of(log_), std::vector<std::string>{opener_line_for("https://x")});
  }
  {
    SCOPED_TRACE("opener missing");
    const auto handle = handler_with((dir_ / "no-such-opener").string());
    auto log = std::make_shared<ReplyLog>();
    auto call = invocation("open_url", Json{{"url", "https://x"}}, log);
    EXPECT_TRUE(handle(call));
    ASSERT_TRUE(pump_until([&] { return !log->answers.empty(); }));
    EXPECT_EQ(log->answers, std::vector<Answer>{resolved(nullptr)});
  }
}

TEST_F(OpenerTest, AHangingOpenerHoldsOnlyItsOwnCall) {
  const fs::path pid_file = dir_ / "hanging.pid";
  const auto hanging = handler_with(hanging_opener(pid_file).string());
  const auto recording = recording_handler();

  auto held = std::make_shared<ReplyLog>();
  auto held_call = invocation("open_url", Json{{"url", "https://slow.example"}}, held);
  EXPECT_TRUE(hanging(held_call));
  const pid_t pid = wait_for_pid(pid_file);
  ASSERT_GT(pid, 0) << "the hanging opener did not start";

  // Meanwhile the loop goes on: another open_url runs its opener to the end and is answered.
  auto other = std::make_shared<ReplyLog>();
  auto other_call = invocation("open_url", Json{{"url", "https://x"}}, other);
  EXPECT_TRUE(recording(other_call));
  ASSERT_TRUE(pump_until([&] { return !other->answers.empty(); }));
  EXPECT_EQ(other->answers, std::vector<Answer>{resolved(nullptr)});

  pump_for(300ms);
  EXPECT_TRUE(held->answers.empty()) << "answered before its opener ended";

  ASSERT_EQ(kill(pid, SIGKILL), 0);
  ASSERT_TRUE(pump_until([&] { return !held->answers.empty(); }));
  EXPECT_EQ(held->answers, std::vector<Answer>{resolved(nullptr)});
  // The ended child was waited for, so no zombie is left behind.
  const int signalled = kill(pid, 0);
  const int error = errno;
  EXPECT_EQ(signalled, -1);
  EXPECT_EQ(error, ESRCH);
}

struct SchemeCase {
  std::string url;
  bool opens;
  std::string opened_as = {};  // when not the URL itself
};

// The schemes of the settings, and the opener's URL rule: refused URLs are answered null, as
// every URL is, and start nothing.
TEST_F(OpenerTest, OnlyUrlsOfTheAllowedSchemesThatPassTheUrlRuleReachTheOpener) {
  const SchemeCase cases[] = {
      {"", false},
      {"-a", false},
      {"--help", false},
      {"/etc/passwd", false},
      {"word", false},
      {"https://x", true},
      {"http://x.example/path?q=1", true},
      {"mailto:a@b", true},
      {"HTTPS://X", true},
      {"file:///etc/passwd", false},
      {"smb://h/s", false},
      {"javascript:1", false},
      {"tel:123", true},
      {std::string("https://x\0y", 11), false},
      {std::string("\0https://x", 10), false},
      {" https://x", false},
      {"httpsx://x", false},
      {"http", false},
      {"https://x.example/a b", false},
      {"https://x.example/\nSet-Cookie:x", false},
      {"https://x.example/\tx", false},
      {"https://x.example/\xe2\x80\xaegnp.exe", false},
      {"https://x.example@evil.example/", false},
      {"https://x.example\\@evil.example/", false},
      {"https://b\xc3\xbc"
       "cher.example/",
       true, "https://xn--bcher-kva.example/"},
      {"https://\xd0\xb0pple.com/", true, "https://xn--pple-43d.com/"},
  };
  const auto handle = recording_handler();
  std::vector<fs::path> logs;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE("url " + Json(c.url).dump());
    logs.push_back(use_log("opener-" + std::to_string(i) + ".log"));
    auto log = std::make_shared<ReplyLog>();
    auto call = invocation("open_url", Json{{"url", c.url}}, log);

    EXPECT_TRUE(handle(call));
    ASSERT_TRUE(pump_until([&] { return !log->answers.empty(); }));
    EXPECT_EQ(log->answers, std::vector<Answer>{resolved(nullptr)});
  }
  // Time for an opener that should not have started to leave its trace.
  pump_for(300ms);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE("url " + Json(c.url).dump());
    if (c.opens) {
      EXPECT_EQ(lines_of(logs[i]), std::vector<std::string>{
                                       opener_line_for(c.opened_as.empty() ? c.url : c.opened_as)});
    } else {
      EXPECT_FALSE(fs::exists(logs[i])) << "the opener was started";
    }
  }
}

// A page that calls open_url in a loop starts four openers, which run on; every other call is
// answered null at once and starts nothing, and the four are answered as they end.
TEST_F(OpenerTest, ABurstStartsNoMoreOpenersThanTheBound) {
  const fs::path script = dir_ / "counting-opener";
  std::ofstream(script) << "#!/bin/sh\n"
                        << "echo $$ >>'" << (dir_ / "pids").string() << "'\n"
                        << "exec sleep 3600\n";
  fs::permissions(script, fs::perms::owner_all);
  const auto handle = handler_with(script.string());

  std::vector<std::shared_ptr<ReplyLog>> logs;
  for (int i = 0; i < 300; ++i) {
    auto log = logs.emplace_back(std::make_shared<ReplyLog>());
    auto call =
        invocation("open_url", Json{{"url", "https://x.example/" + std::to_string(i)}}, log);
    EXPECT_TRUE(handle(call));
  }
  const auto answered = [&] {
    return std::ranges::count_if(logs, [](const auto& log) { return !log->answers.empty(); });
  };
  EXPECT_EQ(answered(), 296);
  for (int i = 4; i < 300; ++i) {
    EXPECT_EQ(logs[i]->answers, std::vector<Answer>{resolved(nullptr)}) << i;
  }
  ASSERT_TRUE(pump_until([&] { return lines_of(dir_ / "pids").size() == 4; }));
  for (const auto& line : lines_of(dir_ / "pids")) hanging_.push_back(std::stoi(line));
  for (pid_t pid : hanging_) ASSERT_EQ(kill(pid, SIGKILL), 0);
  ASSERT_TRUE(pump_until([&] { return answered() == 300; }));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(logs[i]->answers, std::vector<Answer>{resolved(nullptr)});
  // Once they have ended, their places are free again.
  auto log = std::make_shared<ReplyLog>();
  auto call = invocation("open_url", Json{{"url", "https://x.example/after"}}, log);
  EXPECT_TRUE(handle(call));
  EXPECT_TRUE(log->answers.empty()) << "refused, though none runs";
  ASSERT_TRUE(pump_until([&] { return lines_of(dir_ / "pids").size() == 5; }));
  hanging_.push_back(std::stoi(lines_of(dir_ / "pids").back()));
}

}  // namespace
}  // namespace quillmoor
