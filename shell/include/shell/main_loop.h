#pragma once
// The event loop of the main thread, which every backend provides for the whole process: work
// posted or timed on it, child processes and the network watched from it. With random_bytes.h and
// file_manager.h, the core uses these and nothing else of the platform's process-wide services.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>

namespace shell {

struct ChildEnd {
  enum class Kind { exited, signalled, not_started } kind;
  int code = 0;  // exit status, signal number, or errno of the failed start
  bool succeeded() const { return kind == Kind::exited && code == 0; }
};

// Runs `work` on the main thread in a later turn of the event loop.
void post_to_loop(std::function<void()> work);

// Runs `work` once on the main thread after `delay`, unless cancel_timer() stops it first. The
// number is never 0, and means nothing once the work has run.
std::uint64_t start_timer(std::chrono::milliseconds delay, std::function<void()> work);
void cancel_timer(std::uint64_t timer);

// Calls `on_back` on the main thread whenever the desktop says that the network has become
// available again, for as long as the process runs.
void watch_network(std::function<void()> on_back);

// Calls `on_end` on the main thread once the child `pid` has ended, and reaps it. Never blocks.
void watch_child(pid_t pid, std::function<void(ChildEnd)> on_end);

}  // namespace shell
