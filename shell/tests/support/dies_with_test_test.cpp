// What a test starts ends with the test process, however that ends: a test that aborts (a fatal
// critical, a crash) runs no destructor.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "child_process.h"
#include "xvfb.h"

namespace shell::testing {
namespace {

// Whether the process `pid`, not a child of ours, ends within `timeout`: told by its pidfd, which
// becomes readable when it does.
bool ends_within(pid_t pid, std::chrono::milliseconds timeout) {
  const int fd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  if (fd < 0) return errno == ESRCH;  // already gone
  pollfd p{fd, POLLIN, 0};
  int ready = 0;
  do {
    ready = poll(&p, 1, static_cast<int>(timeout.count()));
  } while (ready < 0 && errno == EINTR);
  close(fd);
  return ready == 1;
}

struct Started {
  pid_t pid = -1;
  std::string display;  // ":N" for a display
};

// In a forked child test process: `start` runs there, the pid of what it started comes back, and
// the child aborts. Nothing when the child did not get as far as the abort.
std::optional<Started> start_then_abort(const std::function<Started()>& start) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;
  const pid_t test = fork();
  if (test == 0) {
    close(fds[0]);
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    const Started started = start();
    const std::string line = std::to_string(started.pid) + " " + started.display + "\n";
    if (write(fds[1], line.data(), line.size()) != static_cast<ssize_t>(line.size())) _exit(1);
    abort();
  }
  close(fds[1]);
  std::string line;
  char c = 0;
  while (read(fds[0], &c, 1) == 1 && c != '\n') line += c;
  close(fds[0]);
  int status = 0;
  waitpid(test, &status, 0);
  if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGABRT || line.empty()) return std::nullopt;
  const auto space = line.find(' ');
  return Started{std::stoi(line.substr(0, space)), line.substr(space + 1)};
}

TEST(DiesWithTheTest, WhatAnAbortedTestStartedIsGone) {
  using namespace std::chrono_literals;
  const struct {
    const char* what;
    std::function<Started()> start;
  } cases[] = {
      {"the private display",
       [] {
         // Kept to the abort: no destructor ends it.
         static XvfbDisplay display;
         return Started{display.pid(), display.name()};
       }},
      {"a helper",
       [] {
         static auto child = ChildProcess::start({"sleep", "600"}, {});
         return Started{child ? child->pid() : -1, ""};
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto started = start_then_abort(c.start);
    ASSERT_TRUE(started) << "the child test did not start it";
    ASSERT_GT(started->pid, 0);
    EXPECT_TRUE(ends_within(started->pid, 10s)) << "still running: " << started->pid;
    if (!started->display.empty()) {
      // Ended by a signal it handles, the server took its socket with it.
      const std::string socket = "/tmp/.X11-unix/X" + started->display.substr(1);
      EXPECT_FALSE(std::filesystem::exists(socket)) << socket;
    }
  }
}

}  // namespace
}  // namespace shell::testing
