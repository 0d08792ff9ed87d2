#pragma once
// Child processes started without a shell and waited for without blocking the event loop.

#include <sys/types.h>
#include <functional>
#include <span>
#include <string>

#include "shell/expected.h"
#include "shell/invocation.h"

namespace shell {

struct ChildEnd {
  enum class Kind { exited, signalled, not_started } kind;
  int code = 0;  // exit status, signal number, or errno of the failed start
  bool succeeded() const { return kind == Kind::exited && code == 0; }
};

// posix_spawn of `program` with argv [program, args...], the environment and working directory
// inherited, and standard input, output and error on /dev/null.
Expected<pid_t> spawn_with_null_stdio(const std::string& program,
                                      std::span<const std::string> args);

// Starts the child and calls `on_end` on the main thread once it has ended (or could not start).
// Never blocks; the child is always reaped.
void run_child(const std::string& program, std::span<const std::string> args,
               std::function<void(ChildEnd)> on_end);

// Starts `program` with `argument` as its only argument and answers the call with null once the
// program has ended, whatever its outcome: what a URL opener does is not the page's business.
void run_child_then_answer_null(const std::string& program, std::string argument, Reply reply);

}  // namespace shell
