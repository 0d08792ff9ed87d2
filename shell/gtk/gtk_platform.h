#pragma once
// The GTK backend's process-wide services for the core: GLib's main context, getrandom, the
// desktop's file manager over D-Bus and GLib's record of the user's folders.

#include "shell/seam/platform.h"

namespace shell::gtk {

class GtkPlatform final : public Platform {
 public:
  void post(std::function<void()> work) override;
  std::uint64_t start_timer(std::chrono::milliseconds delay, std::function<void()> work) override;
  void cancel_timer(std::uint64_t timer) override;
  void watch_network(std::function<void()> on_back) override;
  void watch_child(pid_t pid, std::function<void(ChildEnd)> on_end) override;
  // random_bytes.cpp, file_manager.cpp, special_folders.cpp.
  void random_bytes(std::span<std::uint8_t> out) override;
  void show_in_file_manager(const std::string& path, std::function<void(bool shown)> done) override;
  std::optional<std::string> folder(Folder kind) const override;
  std::string program_name() const override;
  std::string bundle_type() const override;

  // Names the process's failure reports after the program.
  GtkPlatform();
};

}  // namespace shell::gtk
