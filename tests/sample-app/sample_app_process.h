// SampleApp runs the sample remote application for a test: it starts the server, sends it
// commands and collects the event lines it prints. Link the `sample_app_process` CMake target,
// which also provides the paths of the server and of its certificate.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#if !defined(QUILLMOOR_SAMPLE_APP_BINARY) || !defined(QUILLMOOR_SAMPLE_APP_CERT) || \
    !defined(QUILLMOOR_SAMPLE_APP_KEY)
#error "link the sample_app_process target, which defines where the sample application is"
#endif

extern char** environ;

namespace quillmoor::test {

class SampleApp {
 public:
  using Timeout = std::chrono::milliseconds;
  static constexpr Timeout kTimeout{10'000};

  static constexpr const char* kBinary = QUILLMOOR_SAMPLE_APP_BINARY;
  static constexpr const char* kCert = QUILLMOOR_SAMPLE_APP_CERT;
  static constexpr const char* kKey = QUILLMOOR_SAMPLE_APP_KEY;

  // Starts the server and waits for it to listen. Port 0 lets it pick a free port. Empty when it
  // could not be started or did not get ready in time.
  static std::optional<SampleApp> start(std::string cert = kCert, std::string key = kKey,
                                        int port = 0, Timeout timeout = kTimeout) {
    int input[2];
    int output[2];
    // A socket for its stdin, so that writing to a server that died fails instead of raising
    // SIGPIPE in the test.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, input) != 0) return std::nullopt;
    Fd input_ours(input[0]);
    Fd input_theirs(input[1]);
    if (::pipe2(output, O_CLOEXEC) != 0) return std::nullopt;
    Fd output_ours(output[0]);
    Fd output_theirs(output[1]);

    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) return std::nullopt;
    const std::unique_ptr<posix_spawn_file_actions_t, int (*)(posix_spawn_file_actions_t*)>
        actions_guard(&actions, posix_spawn_file_actions_destroy);
    posix_spawn_file_actions_adddup2(&actions, input_theirs.get(), 0);
    posix_spawn_file_actions_adddup2(&actions, output_theirs.get(), 1);

    std::string port_text = std::to_string(port);
    std::string binary = kBinary;
    std::string cert_flag = "--cert", key_flag = "--key", port_flag = "--port";
    char* argv[] = {binary.data(), cert_flag.data(), cert.data(),      key_flag.data(),
                    key.data(),    port_flag.data(), port_text.data(), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, kBinary, &actions, nullptr, argv, environ) != 0) return std::nullopt;
    // Only the server may hold these, or its exit would not show as end of file.
    input_theirs.reset();
    output_theirs.reset();

    SampleApp app(std::make_unique<State>());
    app.state_->pid = pid;
    app.state_->input = std::move(input_ours);
    app.state_->output = std::move(output_ours);
    State* state = app.state_.get();
    app.state_->reader = std::thread([state] { state->read_loop(); });

    const auto ready = app.wait_line("ready ", timeout);
    if (!ready) return std::nullopt;
    app.state_->port = std::stoi(ready->substr(6));
    return app;
  }

  SampleApp(SampleApp&&) noexcept = default;
  SampleApp& operator=(SampleApp&&) noexcept = default;
  ~SampleApp() = default;

  int port() const { return state_->port; }
  pid_t pid() const { return state_->pid; }
  std::string origin() const { return "https://127.0.0.1:" + std::to_string(port()); }
  std::string url(std::string_view path = "/") const { return origin().append(path); }

  // Sends one command line (without the newline).
  bool send(std::string_view line) {
    std::string text(line);
    text += '\n';
    std::string_view rest = text;
    while (!rest.empty()) {
      const ssize_t n = ::send(state_->input.get(), rest.data(), rest.size(), MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      rest.remove_prefix(static_cast<size_t>(n));
    }
    return true;
  }

  // Waits for the first line not taken yet that matches, and takes it. Lines that do not match
  // stay for later waits. Empty on timeout or when the server has exited.
  std::optional<std::string> wait_line(const std::function<bool(std::string_view)>& match,
                                       Timeout timeout = kTimeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::unique_lock lock(state_->mutex);
    for (;;) {
      auto& pending = state_->pending;
      for (auto it = pending.begin(); it != pending.end(); ++it) {
        if (!match(*it)) continue;
        std::string line = std::move(*it);
        pending.erase(it);
        return line;
      }
      if (state_->eof) return std::nullopt;
      if (state_->changed.wait_until(lock, deadline) == std::cv_status::timeout &&
          std::chrono::steady_clock::now() >= deadline) {
        return std::nullopt;
      }
    }
  }
  std::optional<std::string> wait_line(std::string_view prefix, Timeout timeout = kTimeout) {
    return wait_line([prefix](std::string_view line) { return line.starts_with(prefix); }, timeout);
  }

  // Switches the mode ("serve", "hold", "slow 300", "refuse") and waits until it took effect.
  bool set_mode(std::string_view mode, Timeout timeout = kTimeout) {
    if (!send("mode " + std::string(mode))) return false;
    const std::string done = "ok mode " + std::string(mode.substr(0, mode.find(' ')));
    const auto line = wait_line(
        [&done](std::string_view l) { return l == done || l.starts_with("error "); }, timeout);
    return line && *line == done;
  }

  // Sets how the application's pages fail ("none", "status 500", "cut", "redirect-loop",
  // "xfo-deny", "frame-ancestors-none") and waits until it took effect.
  bool set_fault(std::string_view fault, Timeout timeout = kTimeout) {
    if (!send("fault " + std::string(fault))) return false;
    const std::string done = "ok fault " + std::string(fault.substr(0, fault.find(' ')));
    const auto line = wait_line(
        [&done](std::string_view l) { return l == done || l.starts_with("error "); }, timeout);
    return line && *line == done;
  }

  // Signs the application out ("https", "hold", "http", "loop": how its provider behaves, as
  // sign_in_pages.h says) or back in ("off"), and waits until it took effect.
  bool set_signed_out(std::string_view variant, Timeout timeout = kTimeout) {
    if (!send("signed-out " + std::string(variant))) return false;
    const std::string done = "ok signed-out " + std::string(variant);
    const auto line = wait_line(
        [&done](std::string_view l) { return l == done || l.starts_with("error "); }, timeout);
    return line && *line == done;
  }

  // Has the loaded page run `js` as the body of an async function and returns its outcome as
  // the JSON text {"ok":...,"value":...}. The script goes on one line: newlines become spaces,
  // so it must not rely on them (no // comments).
  std::optional<std::string> run(std::string_view js, Timeout timeout = kTimeout) {
    std::string id;
    {
      std::lock_guard lock(state_->mutex);
      // Built by appending to the empty string: `"r" + ...` and `= "r"` both draw a false
      // -Wrestrict from GCC 12 at -O3.
      id.push_back('r');
      id += std::to_string(++state_->next_id);
    }
    std::string script(js);
    for (char& c : script) {
      if (c == '\n' || c == '\r') c = ' ';
    }
    if (!send("run " + id + " " + script)) return std::nullopt;
    const std::string prefix = "result " + id + " ";
    auto line = wait_line(prefix, timeout);
    if (!line) return std::nullopt;
    return line->substr(prefix.size());
  }

  // Forgets the lines not taken yet, so that later waits only see what comes after.
  void drop_pending() {
    std::lock_guard lock(state_->mutex);
    state_->pending.clear();
  }

  // Every line printed so far, taken or not: for failure messages.
  std::vector<std::string> lines() const {
    std::lock_guard lock(state_->mutex);
    return state_->all;
  }

  // Closes the server's stdin, which makes it exit.
  void close_input() { state_->input.reset(); }

  // Waits for the server to exit; its exit code, or 128 + the signal that ended it.
  std::optional<int> wait_exit(Timeout timeout = kTimeout) { return state_->wait_exit(timeout); }

 private:
  class Fd {
   public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Fd& operator=(Fd&& other) noexcept {
      if (this != &other) {
        reset();
        fd_ = std::exchange(other.fd_, -1);
      }
      return *this;
    }
    ~Fd() { reset(); }
    int get() const { return fd_; }
    void reset() {
      if (fd_ >= 0) ::close(fd_);
      fd_ = -1;
    }

   private:
    int fd_ = -1;
  };

  struct State {
    pid_t pid = -1;
    std::optional<int> exit_status;
    Fd input;
    Fd output;
    std::thread reader;
    mutable std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::string> pending;
    std::vector<std::string> all;
    bool eof = false;
    int port = 0;
    int next_id = 0;

    ~State() {
      input.reset();
      if (pid > 0 && !exit_status) {
        ::kill(pid, SIGTERM);
        if (!wait_exit(std::chrono::seconds(3))) {
          ::kill(pid, SIGKILL);
          int status = 0;
          while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
          }
        }
      }
      // Its stdout reaches end of file once the server is gone.
      if (reader.joinable()) reader.join();
    }

    void read_loop() {
      std::string partial;
      char buffer[4096];
      for (;;) {
        const ssize_t n = ::read(output.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        partial.append(buffer, static_cast<size_t>(n));
        for (auto newline = partial.find('\n'); newline != std::string::npos;
             newline = partial.find('\n')) {
          std::string line = partial.substr(0, newline);
          partial.erase(0, newline + 1);
          std::lock_guard lock(mutex);
          all.push_back(line);
          pending.push_back(std::move(line));
          changed.notify_all();
        }
      }
      std::lock_guard lock(mutex);
      eof = true;
      changed.notify_all();
    }

    std::optional<int> wait_exit(Timeout timeout) {
      if (exit_status) return exit_status;
      const auto deadline = std::chrono::steady_clock::now() + timeout;
      for (;;) {
        int status = 0;
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) {
          exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
          return exit_status;
        }
        if (done < 0 && errno != EINTR) return std::nullopt;
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    }
  };

  explicit SampleApp(std::unique_ptr<State> state) : state_(std::move(state)) {}

  std::unique_ptr<State> state_;
};

}  // namespace quillmoor::test
