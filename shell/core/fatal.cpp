#include "shell/fatal.h"

#include <pthread.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

namespace shell {

namespace {
// Static initialisation runs on the first thread, before main().
const std::thread::id kMainThread = std::this_thread::get_id();
}  // namespace

std::string fatal_message(std::string_view thread, const std::source_location& where,
                          std::string_view text) {
  std::string message = "thread '";
  message += thread;
  message += "' failed at ";
  message += where.file_name();
  message += ':' + std::to_string(where.line()) + ':' + std::to_string(where.column()) + ":\n";
  message += text;
  message += '\n';
  return message;
}

std::string current_thread_name() {
  // The first thread carries the program's name; call it what it is.
  if (std::this_thread::get_id() == kMainThread) return "main";
  char name[64] = {};
  if (pthread_getname_np(pthread_self(), name, sizeof name) != 0 || name[0] == '\0') {
    return "<unnamed>";
  }
  return name;
}

void fatal(std::string_view text, const std::source_location& where) {
  const std::string message = fatal_message(current_thread_name(), where, text);
  // One write, so that the message is not interleaved with another thread's output.
  [[maybe_unused]] auto written = ::write(STDERR_FILENO, message.data(), message.size());
  std::abort();
}

}  // namespace shell
