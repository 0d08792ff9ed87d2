#pragma once
// GLib's default main context, the GTK backend's event loop, as the backend's own files use it.
// GtkPlatform offers the same calls to the core.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>

#include "shell/seam/platform.h"

namespace shell::gtk {

void post_to_loop(std::function<void()> work);
std::uint64_t start_timer(std::chrono::milliseconds delay, std::function<void()> work);
void cancel_timer(std::uint64_t timer);
void watch_network(std::function<void()> on_back);
void watch_child(pid_t pid, std::function<void(ChildEnd)> on_end);

}  // namespace shell::gtk
