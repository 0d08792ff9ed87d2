// The GTK backend's event loop: GLib's default main context.

#include "main_loop.h"

#include <gio/gio.h>
#include <glib.h>
#include <sys/wait.h>

#include <algorithm>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "shell/guarded.h"

namespace shell::gtk {

void post_to_loop(std::function<void()> work) {
  using Work = std::function<void()>;
  auto owned = std::make_unique<Work>(std::move(work));
  // At the default priority, not the idle one: idle work waits behind drawing, and while the
  // host page's loader spins with a second web view on the screen (a sign-in window) the loop
  // was not idle once in 20 s, so a close asked for then never happened.
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        guarded("posted work failed", *static_cast<Work*>(data));
        return G_SOURCE_REMOVE;
      },
      owned.release(), [](gpointer data) { std::unique_ptr<Work>(static_cast<Work*>(data)); });
}

namespace {

// The timers not yet run: a number that ran is never removed from GLib again, which would warn.
std::map<std::uint64_t, guint>& live_timers() {
  static std::map<std::uint64_t, guint> timers;
  return timers;
}

}  // namespace

std::uint64_t start_timer(std::chrono::milliseconds delay, std::function<void()> work) {
  static std::uint64_t next = 1;
  struct Pending {
    std::uint64_t number;
    std::function<void()> work;
  };
  const std::uint64_t number = next++;
  auto owned = std::make_unique<Pending>(Pending{number, std::move(work)});
  const guint source = g_timeout_add_full(
      G_PRIORITY_DEFAULT, static_cast<guint>(std::max<std::int64_t>(delay.count(), 0)),
      [](gpointer data) -> gboolean {
        auto* pending = static_cast<Pending*>(data);
        live_timers().erase(pending->number);
        guarded("a timer's work failed", pending->work);
        return G_SOURCE_REMOVE;
      },
      owned.release(),
      [](gpointer data) { std::unique_ptr<Pending>(static_cast<Pending*>(data)); });
  live_timers()[number] = source;
  return number;
}

void cancel_timer(std::uint64_t timer) {
  auto it = live_timers().find(timer);
  if (it == live_timers().end()) return;
  g_source_remove(it->second);
  live_timers().erase(it);
}

void watch_network(std::function<void()> on_back) {
  using Callback = std::function<void()>;
  GNetworkMonitor* monitor = g_network_monitor_get_default();
  struct Watch {
    Callback on_back;
    bool available;
  };
  // Kept as long as the process, as the monitor is.
  static std::vector<std::unique_ptr<Watch>> watches;
  auto* watch = watches
                    .emplace_back(std::make_unique<Watch>(Watch{
                        std::move(on_back), g_network_monitor_get_network_available(monitor) != 0}))
                    .get();
  g_signal_connect(monitor, "network-changed",
                   G_CALLBACK(+[](GNetworkMonitor*, gboolean available, gpointer data) {
                     auto* w = static_cast<Watch*>(data);
                     const bool was = std::exchange(w->available, available != 0);
                     if (available && !was) w->on_back();
                   }),
                   watch);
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

}  // namespace shell::gtk
