// Children are waited for by a GLib child watch, so the window keeps redrawing and other calls
// are answered while a child runs (a URL opener may stay as long as the browser it started).

#include <glib.h>
#include <sys/wait.h>

#include <memory>

#include "main_loop.h"
#include "shell/process.h"

namespace shell {

void run_child(const std::string& program, std::span<const std::string> args,
               std::function<void(ChildEnd)> on_end) {
  auto pid = spawn_with_null_stdio(program, args);
  if (!pid) {
    gtk::post_to_loop([on_end = std::move(on_end)] {
      on_end(ChildEnd{ChildEnd::Kind::not_started, 0});
    });
    return;
  }
  using Callback = std::function<void(ChildEnd)>;
  auto owned = std::make_unique<Callback>(std::move(on_end));
  g_child_watch_add_full(
      G_PRIORITY_DEFAULT, pid.value(),
      [](GPid child, gint status, gpointer data) {
        g_spawn_close_pid(child);
        ChildEnd end = WIFEXITED(status) ? ChildEnd{ChildEnd::Kind::exited, WEXITSTATUS(status)}
                                         : ChildEnd{ChildEnd::Kind::signalled, WTERMSIG(status)};
        (*static_cast<Callback*>(data))(end);
      },
      owned.release(),
      [](gpointer data) { std::unique_ptr<Callback>(static_cast<Callback*>(data)); });
}

void run_child_then_answer_null(const std::string& program, std::string argument, Reply reply) {
  // std::function needs a copyable callable; the one answer is shared with it.
  auto shared = std::make_shared<Reply>(std::move(reply));
  const std::string args[] = {std::move(argument)};
  run_child(program, args, [shared](ChildEnd) { shared->resolve(nullptr); });
}

}  // namespace shell
