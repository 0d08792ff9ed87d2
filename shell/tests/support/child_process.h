#pragma once
// A process a test starts: killed and reaped when the test is done with it, and ended by the
// kernel when the test process dies first (an abort, a crash), which no destructor sees.

#include <signal.h>
#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "deadline.h"

namespace shell::testing {

struct ExitStatus {
  bool exited = false;  // false: killed by a signal
  int code = 0;         // exit code or signal number
  bool operator==(const ExitStatus&) const = default;
};

class ChildProcess {
 public:
  struct Options {
    // Added to (or replacing in) the test's environment; an empty value removes the variable.
    std::map<std::string, std::string> env;
    std::string cwd;                        // empty: the test's own
    std::string stdout_path = "/dev/null";  // empty: the test's own
    std::string stderr_path = "/dev/null";
    int pass_fd = -1;  // handed to the child as its fd 3
    // Sent to the child when the test process ends, however it ends. A server that should
    // clear its files away first (Xvfb its lock and socket) asks for SIGTERM.
    int parent_death_signal = SIGKILL;
  };

  static std::optional<ChildProcess> start(const std::vector<std::string>& argv,
                                           const Options& options);
  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&& other) noexcept;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess();

  pid_t pid() const { return pid_; }
  bool running();
  // Nothing when it is still running at the deadline.
  std::optional<ExitStatus> wait(std::chrono::milliseconds timeout);
  void kill(int signal);

 private:
  explicit ChildProcess(pid_t pid) : pid_(pid) {}
  pid_t pid_ = -1;
  std::optional<ExitStatus> status_;
};

// Runs a command to its end; its exit code, or -1.
int run_command(const std::vector<std::string>& argv, const ChildProcess::Options& options = {},
                std::chrono::milliseconds timeout = std::chrono::seconds(20));

}  // namespace shell::testing
