#pragma once
// A process a test starts: killed and reaped when the test is done with it.

#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quillmoor::test {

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
    std::string cwd;  // empty: the test's own
    std::string stdout_path = "/dev/null";
    std::string stderr_path = "/dev/null";
    int pass_fd = -1;  // handed to the child as its fd 3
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

// Polls `ready` until it holds or the time is up.
template <typename Predicate>
bool eventually(Predicate ready, std::chrono::milliseconds timeout = std::chrono::seconds(15));

std::string read_file(const std::string& path);

}  // namespace quillmoor::test

#include <thread>

namespace quillmoor::test {

template <typename Predicate>
bool eventually(Predicate ready, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (ready()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

}  // namespace quillmoor::test
