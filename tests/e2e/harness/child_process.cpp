/*
 * Runs external programs for the tests and sees to their end. A child is spawned as the leader of
 * its own process group, with an environment merged from the test's and the caller's. Its exit
 * status is collected once and then kept, and whether it has been collected decides what the
 * destructor does: kill the group at once, or first give what is left of it time to finish.
 */
#include "child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <thread>
#include <utility>

extern char** environ;

namespace quillmoor::test {

namespace {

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
  // Taken only once env_lines is complete: these point into its strings, and a growing vector
  // would move them.
  for (auto& line : env_lines) envp.push_back(line.data());
  envp.push_back(nullptr);
  std::vector<std::string> args = argv;
  std::vector<char*> argp;
  for (auto& a : args) argp.push_back(a.data());
  argp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, options.stdout_path.c_str(),
                                   O_WRONLY | O_CREAT | O_APPEND, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, options.stderr_path.c_str(),
                                   O_WRONLY | O_CREAT | O_APPEND, 0644);
  if (options.pass_fd >= 0) posix_spawn_file_actions_adddup2(&actions, options.pass_fd, 3);
  // File actions run in the order they were added, so relative output paths above are still
  // resolved against the test's own folder, not against cwd.
  if (!options.cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, options.cwd.c_str());
  // Its own process group, so that whatever it starts can be ended with it.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  pid_t pid = -1;
  int rc = posix_spawnp(&pid, argp[0], &actions, &attributes, argp.data(), envp.data());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return std::nullopt;
  return ChildProcess(pid);
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), status_(other.status_) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
  // The process held until now passes to `other`, whose destructor ends it; nothing is killed or
  // waited for here.
  std::swap(pid_, other.pid_);
  std::swap(status_, other.status_);
  return *this;
}

ChildProcess::~ChildProcess() {
  if (pid_ <= 0) return;
  // No status means that wait() has not reaped the child. It may still have ended by itself, and
  // the waitpid below then just collects it, so that no zombie is left.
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
    // Signal 0 delivers nothing and only tells whether the group still has a member, so an empty
    // group ends the wait at once.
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
  // A child can be reaped only once, so later calls must be answered from the stored status.
  if (status_) return status_;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    int status = 0;
    pid_t got = ::waitpid(pid_, &status, WNOHANG);
    if (got == pid_) {
      status_ = decode(status);
      return status_;
    }
    // Checked after the first poll, so a timeout of 0, as running() uses, still looks once.
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

void ChildProcess::kill(int signal) {
  // Once the child is reaped its pid may belong to another process, so nothing is sent. The signal
  // goes to the child alone, not to its group.
  if (pid_ > 0 && !status_) ::kill(pid_, signal);
}

int run_command(const std::vector<std::string>& argv, const ChildProcess::Options& options,
                std::chrono::milliseconds timeout) {
  auto child = ChildProcess::start(argv, options);
  if (!child) return -1;
  auto status = child->wait(timeout);
  // Not started, out of time and ended by a signal all become -1. On a timeout the destructor of
  // `child` kills the command.
  if (!status || !status->exited) return -1;
  return status->code;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace quillmoor::test
