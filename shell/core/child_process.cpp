#include "shell/process.h"

namespace shell {

void run_child(const std::string& program, std::span<const std::string> args,
               std::function<void(ChildEnd)> on_end) {
  auto pid = spawn_with_null_stdio(program, args);
  if (!pid) {
    // Answered from the loop like every other end, so callers see one order of events.
    post_to_loop([on_end = std::move(on_end)] {
      on_end(ChildEnd{ChildEnd::Kind::not_started, 0});
    });
    return;
  }
  watch_child(pid.value(), std::move(on_end));
}

}  // namespace shell
