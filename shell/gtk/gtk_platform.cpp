/*
 * Forwards the platform interface to the main loop's free functions and to the Linux program-file
 * helpers, keeping no state of its own.
 */
#include "gtk_platform.h"

#include <utility>

#include "main_loop.h"
#include "shell/guarded.h"
#include "shell/linux/program_file.h"

namespace shell::gtk {

GtkPlatform::GtkPlatform() {
  set_report_name(linux_desktop::program_name());
}

std::string GtkPlatform::program_name() const {
  return std::string(linux_desktop::program_name());
}

std::string GtkPlatform::bundle_type() const {
  // A path that cannot be told is no package's.
  auto executable = linux_desktop::running_executable();
  // A failed lookup is passed on as an empty path, so the caller gets an answer and not an error.
  return linux_desktop::bundle_type(executable ? executable.value() : std::string());
}

void GtkPlatform::post(std::function<void()> work) {
  post_to_loop(std::move(work));
}

std::uint64_t GtkPlatform::start_timer(std::chrono::milliseconds delay,
                                       std::function<void()> work) {
  // The gtk:: qualifier is needed here and in the methods below: the bare name would find the
  // member itself and recurse without end.
  return gtk::start_timer(delay, std::move(work));
}

void GtkPlatform::cancel_timer(std::uint64_t timer) {
  gtk::cancel_timer(timer);
}

void GtkPlatform::watch_network(std::function<void()> on_back) {
  gtk::watch_network(std::move(on_back));
}

void GtkPlatform::watch_child(pid_t pid, std::function<void(ChildEnd)> on_end) {
  gtk::watch_child(pid, std::move(on_end));
}

}  // namespace shell::gtk
