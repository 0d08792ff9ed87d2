/*
 * Starts child processes with their standard streams on /dev/null and with chosen environment
 * variables left out. Names given to withhold_from_children collect in one process-wide list,
 * which is read at each spawn, so a name has to be added before the child that must not see it.
 * run_child adds the report of the child's end through the platform's loop.
 */
#include "shell/child_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

extern char** environ;

namespace shell {

namespace {

// posix_spawn's C objects, destroyed on every path.
struct SpawnActions {
  posix_spawn_file_actions_t actions;
  SpawnActions() { posix_spawn_file_actions_init(&actions); }
  ~SpawnActions() { posix_spawn_file_actions_destroy(&actions); }
  // A copy would destroy the same C object twice.
  SpawnActions(const SpawnActions&) = delete;
  SpawnActions& operator=(const SpawnActions&) = delete;
};

std::vector<std::string>& withheld() {
  static std::vector<std::string> names;
  return names;
}

bool is_withheld(const char* entry) {
  const char* equals = std::strchr(entry, '=');
  // The whole name is compared: withholding TOKEN drops TOKEN=x but keeps TOKEN_2=x.
  const std::string_view name(
      entry, equals ? static_cast<std::size_t>(equals - entry) : std::strlen(entry));
  return std::ranges::find(withheld(), name) != withheld().end();
}

}  // namespace

void withhold_from_children(std::string name) {
  if (std::ranges::find(withheld(), name) == withheld().end()) {
    withheld().push_back(std::move(name));
  }
}

Expected<pid_t> spawn_with_null_stdio(const std::string& program,
                                      std::span<const std::string> args) {
  std::vector<char*> argv;
  // Two more than args: the program's own name in front and the null pointer that ends the array.
  argv.reserve(args.size() + 2);
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  SpawnActions file_actions;
  for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    int rc = posix_spawn_file_actions_addopen(&file_actions.actions, fd, "/dev/null",
                                              fd == STDIN_FILENO ? O_RDONLY : O_WRONLY, 0);
    // These calls return the error number instead of setting errno, so rc is what gets described.
    if (rc != 0) return Error{std::strerror(rc)};
  }
  std::vector<char*> envp;
  for (char** entry = environ; *entry; ++entry) {
    // Only pointers are gathered; the strings stay in environ, and this process keeps the
    // variables it withholds.
    if (!is_withheld(*entry)) envp.push_back(*entry);
  }
  envp.push_back(nullptr);
  pid_t pid = 0;
  int rc =
      posix_spawn(&pid, program.c_str(), &file_actions.actions, nullptr, argv.data(), envp.data());
  if (rc != 0) return Error{std::strerror(rc)};
  return pid;
}

void run_child(Platform& platform, const std::string& program, std::span<const std::string> args,
               std::function<void(ChildEnd)> on_end) {
  auto pid = spawn_with_null_stdio(program, args);
  if (!pid) {
    // Answered from the loop like every other end, so callers see one order of events.
    platform.post([on_end = std::move(on_end)] {
      on_end(ChildEnd{ChildEnd::Kind::not_started, 0});
    });
    return;
  }
  platform.watch_child(pid.value(), std::move(on_end));
}

}  // namespace shell
