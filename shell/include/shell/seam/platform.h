#pragma once
// The process-wide services of the platform that the core uses, and nothing else of them: the
// main thread's event loop (work posted or timed on it, child processes and the network watched
// from it), the cryptographic random source, the desktop's file manager, the user's well-known
// folders and what the running program is. The backend owns the one Platform and hands it out
// through Backend::platform(); the core receives it, never looks it up.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

namespace shell {

struct ChildEnd {
  enum class Kind { exited, signalled, not_started } kind;
  int code = 0;  // exit status, signal number, or errno of the failed start
  bool succeeded() const { return kind == Kind::exited && code == 0; }
};

// The user's well-known folders: the base folders of the session, then the user's own.
enum class Folder {
  home,
  config,
  data,
  cache,
  runtime,
  temp,
  desktop,
  download,
  documents,
  pictures,
  music,
  videos,
  public_share,
  templates
};

// Every call happens on the main thread, and every callback runs there.
class Platform {
 public:
  virtual ~Platform() = default;

  // Runs `work` in a later turn of the event loop.
  virtual void post(std::function<void()> work) = 0;
  // Runs `work` once after `delay`, unless cancel_timer() stops it first. The number is never 0,
  // and means nothing once the work has run.
  virtual std::uint64_t start_timer(std::chrono::milliseconds delay,
                                    std::function<void()> work) = 0;
  virtual void cancel_timer(std::uint64_t timer) = 0;
  // Calls `on_back` whenever the desktop says that the network has become available again, for
  // as long as the process runs.
  virtual void watch_network(std::function<void()> on_back) = 0;
  // Calls `on_end` once the child `pid` has ended, and reaps it. Never blocks.
  virtual void watch_child(pid_t pid, std::function<void(ChildEnd)> on_end) = 0;

  // Fills `out` from the system's cryptographic random source.
  virtual void random_bytes(std::span<std::uint8_t> out) = 0;
  // Asks the desktop's file manager to show the item at the absolute path `path` in its folder;
  // `done` gets whether a file manager took the request. Never blocks.
  virtual void show_in_file_manager(const std::string& path,
                                    std::function<void(bool shown)> done) = 0;
  // The absolute path that `kind` is for this user now, by the platform's conventions, or
  // nothing where none is set up.
  virtual std::optional<std::string> folder(Folder kind) const = 0;

  // The name the program was started under, which begins every line it writes on standard error.
  virtual std::string program_name() const = 0;
  // How the running program was installed, as the platform names it (a package's kind, or
  // "unpackaged").
  virtual std::string bundle_type() const = 0;
};

}  // namespace shell
