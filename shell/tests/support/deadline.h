#pragma once
// Waiting with a deadline, for what a test cannot be told of: a file written by another process,
// a window that another process maps.

#include <chrono>
#include <string>
#include <thread>

namespace shell::testing {

// Polls `ready` until it holds or the time is up.
template <typename Predicate>
bool eventually(Predicate ready, std::chrono::milliseconds timeout = std::chrono::seconds(15)) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (ready()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

// The whole file, or nothing when it cannot be read.
std::string read_file(const std::string& path);

}  // namespace shell::testing
