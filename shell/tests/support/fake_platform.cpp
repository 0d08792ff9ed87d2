/*
 * Plays the platform without a real event loop. Child ends and file manager answers are posted,
 * and run when the test or the fake backend drains the queue, on the thread that does so. Timers
 * are just listed with their delays; no clock fires them here.
 */
#include "fake_platform.h"

#include <sys/wait.h>

#include <random>

#include "shell/guarded.h"

namespace shell::testing {

FakePlatform::FakePlatform() {
  set_report_name(kProgramName);
}

std::optional<std::string> FakePlatform::folder(Folder kind) const {
  auto it = folders.find(kind);
  if (it == folders.end()) return std::nullopt;
  return it->second;
}

std::uint64_t FakePlatform::start_timer(std::chrono::milliseconds delay,
                                        std::function<void()> work) {
  const std::uint64_t number = next_timer_++;
  pending_timers.push_back({number, delay, std::move(work)});
  return number;
}

// A number no longer in the list removes nothing.
void FakePlatform::cancel_timer(std::uint64_t timer) {
  std::erase_if(pending_timers, [timer](const Timer& t) { return t.number == timer; });
}

// The wait happens inside the posted work and blocks the drain until the child ends. An exit with
// code 3 is reported as exited with 3, a SIGKILL as signalled with 9.
void FakePlatform::watch_child(pid_t pid, std::function<void(ChildEnd)> on_end) {
  post([pid, on_end = std::move(on_end)] {
    int status = 0;
    waitpid(pid, &status, 0);
    on_end(WIFEXITED(status) ? ChildEnd{ChildEnd::Kind::exited, WEXITSTATUS(status)}
                             : ChildEnd{ChildEnd::Kind::signalled, WTERMSIG(status)});
  });
}

void FakePlatform::random_bytes(std::span<std::uint8_t> out) {
  std::random_device source;
  for (auto& byte : out) byte = static_cast<std::uint8_t>(source());
}

void FakePlatform::show_in_file_manager(const std::string& path, std::function<void(bool)> done) {
  if (file_manager_present) shown_in_file_manager.push_back(path);
  post([done = std::move(done), present = file_manager_present] { done(present); });
}

void FakePlatform::run_posted_work() {
  while (!posted_.empty()) {
    // Taken off the queue before it runs, since the work may post more. What it posts runs in this
    // same drain.
    auto work = std::move(posted_.front());
    posted_.pop_front();
    work();
  }
}

}  // namespace shell::testing
