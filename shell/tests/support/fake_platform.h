#pragma once
// A platform without a system: a loop that runs posted work only when a test says, timers that
// fire only when a test fires them, children reaped at once, and a file manager that notes what
// it was asked to show.

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "shell/seam/platform.h"

namespace shell::testing {

class FakePlatform final : public Platform {
 public:
  void post(std::function<void()> work) override { posted_.push_back(std::move(work)); }
  std::uint64_t start_timer(std::chrono::milliseconds delay, std::function<void()> work) override;
  void cancel_timer(std::uint64_t timer) override;
  void watch_network(std::function<void()> on_back) override {
    network_watchers.push_back(std::move(on_back));
  }
  // Reaped from the loop, blocking: the fake's children are the tests' own short ones.
  void watch_child(pid_t pid, std::function<void(ChildEnd)> on_end) override;
  void random_bytes(std::span<std::uint8_t> out) override;
  void show_in_file_manager(const std::string& path, std::function<void(bool shown)> done) override;
  // Only the folders a test has set up.
  std::optional<std::string> folder(Folder kind) const override;
  std::string program_name() const override { return kProgramName; }
  std::string bundle_type() const override { return bundle; }

  // Failure reports begin with the fake's own name, as with a real platform.
  FakePlatform();

  // Runs the work posted so far, and what that work posts, until none is left.
  void run_posted_work();

  struct Timer {
    std::uint64_t number;
    std::chrono::milliseconds delay;
    std::function<void()> work;
  };
  std::vector<Timer> pending_timers;  // in the order they were started
  std::vector<std::function<void()>> network_watchers;
  // The paths the file manager was asked to show, and whether one is there to take the request.
  std::vector<std::string> shown_in_file_manager;
  bool file_manager_present = true;
  std::map<Folder, std::string> folders;
  std::string bundle = "unpackaged";
  static constexpr const char* kProgramName = "fake-program";

 private:
  std::deque<std::function<void()>> posted_;
  std::uint64_t next_timer_ = 1;
};

}  // namespace shell::testing
