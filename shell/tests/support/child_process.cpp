#include "child_process.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string_view>
#include <thread>
#include <utility>

extern char** environ;

namespace shell::testing {

namespace {

// The program's file as execvp would find it, looked up before the fork, where the search may
// allocate.
std::string find_program(const std::string& name) {
  if (name.find('/') != std::string::npos) return name;
  const char* path = std::getenv("PATH");
  std::string_view dirs = path ? path : "/usr/bin:/bin";
  while (!dirs.empty()) {
    const auto end = dirs.find(':');
    const std::string dir(dirs.substr(0, end));
    const std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    if (end == std::string_view::npos) break;
    dirs.remove_prefix(end + 1);
  }
  return {};
}

ExitStatus decode(int status) {
  if (WIFEXITED(status)) return {true, WEXITSTATUS(status)};
  return {false, WTERMSIG(status)};
}

}  // namespace

std::optional<ChildProcess> ChildProcess::start(const std::vector<std::string>& argv,
                                                const Options& options) {
  std::map<std::string, std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string entry(*e);
    auto eq = entry.find('=');
    if (eq != std::string::npos) env[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  for (const auto& [key, value] : options.env) {
    if (value.empty()) {
      env.erase(key);
    } else {
      env[key] = value;
    }
  }
  std::vector<std::string> env_lines;
  for (const auto& [key, value] : env) env_lines.push_back(key + "=" + value);
  std::vector<char*> envp;
  for (auto& line : env_lines) envp.push_back(line.data());
  envp.push_back(nullptr);
  std::vector<std::string> args = argv;
  std::vector<char*> argp;
  for (auto& a : args) argp.push_back(a.data());
  argp.push_back(nullptr);

  const std::string path = find_program(argp[0]);
  if (path.empty()) return std::nullopt;

  // The child reports a failed exec down this pipe, which the exec itself closes; well above
  // the descriptors it sets up, so that none of them lands on it.
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return std::nullopt;
  const int report_write = fcntl(report[1], F_DUPFD_CLOEXEC, 10);
  close(report[1]);
  if (report_write < 0) {
    close(report[0]);
    return std::nullopt;
  }
  const pid_t parent = getpid();
  // posix_spawn cannot ask for a parent-death signal, so a fork, with only async-signal-safe
  // calls after it: the test may have threads (GLib's), whose locks the child would inherit held.
  const pid_t pid = fork();
  if (pid == 0) {
    // Its own process group, so that whatever it starts can be ended with it.
    setpgid(0, 0);
    // The signal comes when the thread that forked ends, which for a test is its main thread.
    prctl(PR_SET_PDEATHSIG, options.parent_death_signal);
    if (getppid() != parent) _exit(127);  // the test died before the signal was asked for
    const auto put = [](const char* file, int flags, int fd) {
      const int opened = open(file, flags, 0644);
      if (opened < 0) return false;
      if (opened != fd) {
        dup2(opened, fd);
        close(opened);
      }
      return true;
    };
    const auto out = [&put](const std::string& file, int fd) {
      return file.empty() || put(file.c_str(), O_WRONLY | O_CREAT | O_APPEND, fd);
    };
    bool ok =
        put("/dev/null", O_RDONLY, 0) && out(options.stdout_path, 1) && out(options.stderr_path, 2);
    if (ok && options.pass_fd >= 0) {
      ok = options.pass_fd == 3 ? fcntl(3, F_SETFD, 0) == 0 : dup2(options.pass_fd, 3) == 3;
    }
    if (ok && !options.cwd.empty()) ok = chdir(options.cwd.c_str()) == 0;
    if (ok) execve(path.c_str(), argp.data(), envp.data());
    const int error = errno;
    [[maybe_unused]] const auto written = write(report_write, &error, sizeof error);
    _exit(127);
  }
  close(report_write);
  if (pid < 0) {
    close(report[0]);
    return std::nullopt;
  }
  int error = 0;
  ssize_t got = 0;
  do {
    got = read(report[0], &error, sizeof error);
  } while (got < 0 && errno == EINTR);
  close(report[0]);
  if (got > 0) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return std::nullopt;
  }
  return ChildProcess(pid);
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), status_(other.status_) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
  std::swap(pid_, other.pid_);
  std::swap(status_, other.status_);
  return *this;
}

ChildProcess::~ChildProcess() {
  if (pid_ <= 0) return;
  if (!status_) {
    ::kill(-pid_, SIGKILL);  // the group: the child and what it started
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  } else {
    // What an ended child leaves in its group is given time to end on its own first, as it would
    // on a desktop: WebKit's network process writes the session's storage after the program has
    // gone, and a next start of the program must find it written.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (::kill(-pid_, 0) == 0 && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(-pid_, SIGKILL);
  }
}

bool ChildProcess::running() {
  return !wait(std::chrono::milliseconds(0)).has_value();
}

std::optional<ExitStatus> ChildProcess::wait(std::chrono::milliseconds timeout) {
  if (status_) return status_;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    int status = 0;
    pid_t got = ::waitpid(pid_, &status, WNOHANG);
    if (got == pid_) {
      status_ = decode(status);
      return status_;
    }
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

void ChildProcess::kill(int signal) {
  if (pid_ > 0 && !status_) ::kill(pid_, signal);
}

int run_command(const std::vector<std::string>& argv, const ChildProcess::Options& options,
                std::chrono::milliseconds timeout) {
  auto child = ChildProcess::start(argv, options);
  if (!child) return -1;
  auto status = child->wait(timeout);
  if (!status || !status->exited) return -1;
  return status->code;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace shell::testing
