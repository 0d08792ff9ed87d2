// The stand-in URL opener: what it records is what launch tests assert on, so its line format
// and exit behaviour are checked here.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// Runs the opener as a child process and compares the log it writes and the way it ends with what
// is expected. Each test has its own temporary directory; spawn hands the log's path and the mode
// to the child through the environment, wait reaps the child, and log_text reads the file back. A
// child that ends is waited for before its log is read, so the text is complete by then; the hang
// test polls the log instead.
extern char** environ;

namespace {

using namespace std::chrono_literals;

struct Spawned {
  pid_t pid = -1;
  Spawned() = default;
  // Leaves -1 behind so that one object alone kills and reaps the child; once reaped, the number
  // may be given to another process.
  Spawned(Spawned&& other) noexcept : pid(std::exchange(other.pid, -1)) {}
  Spawned& operator=(Spawned&&) = delete;
  ~Spawned() {
    // kill(-1) would signal every process the user may signal, and kill(0) the test's own group.
    // wait and a move both set -1, so a child is killed here when a test leaves early, as when the
    // hang test's ASSERT fails.
    if (pid <= 0) return;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
  }
  // Exit code, or 128 + the signal that ended it.
  int wait() {
    int status = 0;
    ::waitpid(pid, &status, 0);
    pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
};

class RecordingOpenerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string dir = (std::filesystem::temp_directory_path() / "recording-opener-XXXXXX");
    // mkdtemp writes the chosen name over the X's, so it needs the string's own writable buffer.
    ASSERT_NE(::mkdtemp(dir.data()), nullptr);
    dir_ = dir;
    log_ = dir_ / "opener.log";
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Runs the opener with stdin and stdout on /dev/null and stderr closed, as a launcher that
  // detaches it might.
  Spawned spawn(const std::vector<std::string>& args, const std::string& mode) {
    std::vector<std::string> env_strings;
    for (char** e = environ; *e; ++e) {
      const std::string_view entry = *e;
      // Drops opener settings inherited from the test's environment, which could otherwise
      // duplicate the log's name or set a mode where a case wants none.
      if (!entry.starts_with("QUILLMOOR_TEST_OPENER_")) env_strings.emplace_back(entry);
    }
    env_strings.push_back("QUILLMOOR_TEST_OPENER_LOG=" + log_.string());
    if (!mode.empty()) env_strings.push_back("QUILLMOOR_TEST_OPENER_MODE=" + mode);

    std::vector<char*> env;
    // Pointers are taken only after the last push_back to env_strings, since growing the vector
    // moves the strings and would leave them dangling.
    for (auto& s : env_strings) env.push_back(s.data());
    env.push_back(nullptr);
    std::string program = QUILLMOOR_RECORDING_OPENER;
    std::vector<std::string> arg_strings = args;
    std::vector<char*> argv{program.data()};
    for (auto& a : arg_strings) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::unique_ptr<posix_spawn_file_actions_t, int (*)(posix_spawn_file_actions_t*)> guard(
        &actions, posix_spawn_file_actions_destroy);
    // These actions run in the child, in order, and leave the test's own descriptors alone; they
    // are what the fd0, fd1 and fd2 fields of the log show.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, 2);
    Spawned spawned;
    EXPECT_EQ(
        posix_spawn(&spawned.pid, program.c_str(), &actions, nullptr, argv.data(), env.data()), 0);
    return spawned;
  }

  std::string log_text() const {
    std::ifstream in(log_);
    // A log that does not exist yet reads as empty text, which the hang test's polling relies on.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  std::filesystem::path dir_;
  std::filesystem::path log_;
};

TEST_F(RecordingOpenerTest, RecordsArgumentsAndDescriptorsThenExitsAsTold) {
  struct Case {
    std::string mode;
    std::vector<std::string> args;
    int exit_code;
    std::string line;
  };
  const Case cases[] = {
      {"",
       {"https://example.org/a"},
       0,
       "argc=1\targ=https://example.org/a\tfd0=/dev/null\tfd1=/dev/null\tfd2=closed\n"},
      {"record",
       {"mailto:someone@example.org", "a b"},
       0,
       "argc=2\targ=mailto:someone@example.org\targ=a b\tfd0=/dev/null\tfd1=/dev/null\t"
       "fd2=closed\n"},
      {"fail",
       {"https://example.org/?q=$HOME&x=*"},
       3,
       "argc=1\targ=https://example.org/?q=$HOME&x=*\tfd0=/dev/null\tfd1=/dev/null\t"
       "fd2=closed\n"},
      {"record", {}, 0, "argc=0\tfd0=/dev/null\tfd1=/dev/null\tfd2=closed\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode + " " + (c.args.empty() ? "" : c.args[0]));
    // Calls append, so without this the second case would read the first one's line as well.
    // Removing a missing file is no error.
    std::filesystem::remove(log_);
    auto opener = spawn(c.args, c.mode);
    EXPECT_EQ(opener.wait(), c.exit_code);
    EXPECT_EQ(log_text(), c.line);
  }
}

TEST_F(RecordingOpenerTest, CallsAppendToTheLog) {
  for (const char* url : {"https://example.org/1", "https://example.org/2"}) {
    auto opener = spawn({url}, "");
    EXPECT_EQ(opener.wait(), 0);
  }
  const std::string text = log_text();
  EXPECT_NE(text.find("arg=https://example.org/1\t"), std::string::npos);
  EXPECT_LT(text.find("arg=https://example.org/1\t"), text.find("arg=https://example.org/2\t"));
}

TEST_F(RecordingOpenerTest, HangRecordsThenRunsUntilItsPidIsKilled) {
  auto opener = spawn({"https://example.org/slow"}, "hang");
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (log_text().empty() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_NE(log_text().find("arg=https://example.org/slow\t"), std::string::npos);
  // Gives an opener that records and then exits time to do so, so that the check below can catch
  // it.
  std::this_thread::sleep_for(200ms);
  int status = 0;
  // With WNOHANG, 0 means the child is still running; one that had exited would return its pid.
  ASSERT_EQ(::waitpid(opener.pid, &status, WNOHANG), 0) << "it did not hang";
  // The pid is the sleeper itself, not a shell waiting for it, so killing it leaves nothing.
  std::ifstream comm("/proc/" + std::to_string(opener.pid) + "/comm");
  std::string name;
  std::getline(comm, name);
  EXPECT_EQ(name, "sleep");
  ::kill(opener.pid, SIGTERM);
  // SIGTERM is 15 on Linux, so this expects 143.
  EXPECT_EQ(opener.wait(), 128 + SIGTERM);
}

}  // namespace
