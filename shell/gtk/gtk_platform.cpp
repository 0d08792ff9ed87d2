#include "gtk_platform.h"

#include <utility>

#include "main_loop.h"

namespace shell::gtk {

void GtkPlatform::post(std::function<void()> work) {
  post_to_loop(std::move(work));
}

std::uint64_t GtkPlatform::start_timer(std::chrono::milliseconds delay,
                                       std::function<void()> work) {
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
