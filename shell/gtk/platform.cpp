// The process-wide services of the GTK backend: GLib's default main context is the event loop.

#include "shell/platform.h"

#include "shell/guarded.h"

#include <glib.h>
#include <sys/random.h>
#include <sys/wait.h>

#include <memory>

namespace shell {

void post_to_loop(std::function<void()> work) {
  using Work = std::function<void()>;
  auto owned = std::make_unique<Work>(std::move(work));
  g_idle_add_full(
      G_PRIORITY_DEFAULT_IDLE,
      [](gpointer data) -> gboolean {
        guarded("posted work failed", *static_cast<Work*>(data));
        return G_SOURCE_REMOVE;
      },
      owned.release(), [](gpointer data) { std::unique_ptr<Work>(static_cast<Work*>(data)); });
}

// A GLib child watch, so the window keeps redrawing and other calls are answered while a child
// runs (a URL opener may stay as long as the browser it started).
void watch_child(pid_t pid, std::function<void(ChildEnd)> on_end) {
  using Callback = std::function<void(ChildEnd)>;
  auto owned = std::make_unique<Callback>(std::move(on_end));
  g_child_watch_add_full(
      G_PRIORITY_DEFAULT, pid,
      [](GPid child, gint status, gpointer data) {
        g_spawn_close_pid(child);
        ChildEnd end = WIFEXITED(status) ? ChildEnd{ChildEnd::Kind::exited, WEXITSTATUS(status)}
                                         : ChildEnd{ChildEnd::Kind::signalled, WTERMSIG(status)};
        guarded("a child's end could not be handled",
                [&] { (*static_cast<Callback*>(data))(end); });
      },
      owned.release(),
      [](gpointer data) { std::unique_ptr<Callback>(static_cast<Callback*>(data)); });
}

void random_bytes(std::span<std::uint8_t> out) {
  std::size_t filled = 0;
  while (filled < out.size()) {
    // Interrupted or short reads are retried; the source never runs dry once seeded.
    ssize_t got = getrandom(out.data() + filled, out.size() - filled, 0);
    if (got > 0) filled += static_cast<std::size_t>(got);
  }
}

}  // namespace shell
