#pragma once
// Child processes started without a shell and waited for without blocking the event loop.

#include <sys/types.h>

#include <functional>
#include <span>
#include <string>

#include "shell/expected.h"
#include "shell/seam/platform.h"

namespace shell {

// posix_spawn of `program` with argv [program, args...], the environment (less the withheld
// variables) and working directory inherited, and standard input, output and error on /dev/null.
Expected<pid_t> spawn_with_null_stdio(const std::string& program,
                                      std::span<const std::string> args);

// Names a variable that this process set in its own environment for itself and the engine's
// helper processes, which inherit it, and that no program started here for the user may inherit.
// Main thread only.
void withhold_from_children(std::string name);

// Starts the child and calls `on_end` on the main thread once it has ended (or could not start),
// watched by `platform`. Never blocks; the child is always reaped.
void run_child(Platform& platform, const std::string& program, std::span<const std::string> args,
               std::function<void(ChildEnd)> on_end);

}  // namespace shell
