#pragma once
// Putting an application together and running it.

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shell/context.h"
#include "shell/expected.h"
#include "shell/invocation.h"
#include "shell/plugin.h"
#include "shell/presence.h"
#include "shell/seam/backend.h"
#include "shell/seam/window.h"

namespace shell {

using SetupStep = std::function<Expected<Ok>(Application&)>;
// A start of the program with its arguments (after its name): the first, once the setup step has
// run and the first window's first document has committed (word kept for its page then reaches
// it), and each later one, after the windows have come to the front.
using StartHandler = std::function<void(Application&, std::span<const std::string> arguments)>;

class Builder {
 public:
  Builder& plugin(Plugin plugin);
  Builder& command_handler(CommandHandler handler);
  Builder& setup(SetupStep step);
  // Hands a URL to the user's browser: links and new windows that leave the application. The
  // shell calls it only for a user's click and for the context's browser schemes.
  Builder& open_externally(std::function<void(const std::string& url)> open);
  Builder& on_start(StartHandler handler);
  // Prepares the platform on `backend`; no window exists yet.
  Expected<Application> build(Context context, std::unique_ptr<Backend> backend) &&;
  // The same on the backend this build was made with.
  Expected<Application> build(Context context) &&;

 private:
  std::vector<Plugin> plugins_;
  CommandHandler handler_;
  SetupStep setup_;
  std::function<void(const std::string&)> open_externally_;
  StartHandler on_start_;
};

class Application {
 public:
  struct Impl;
  explicit Application(std::unique_ptr<Impl> impl);
  Application(Application&&) noexcept;
  Application& operator=(Application&&) noexcept;
  ~Application();

  // The window whose label is `label`, or nothing.
  std::optional<Window> window(std::string_view label) const;
  // Delivers `event` to the pages' listeners: every one of them, or with `target` those of the
  // window labelled so and those that asked for that target.
  void emit(std::string_view event, const Json& payload,
            std::optional<std::string> target = std::nullopt);
  // To the listeners of window `label` now, and again to each one its documents register later:
  // for word that the window's page asks for only once its own script runs.
  void emit_kept(std::string_view label, std::string_view event, const Json& payload);
  // The application's tray icon, launcher badge and requests for attention.
  Presence& presence();
  // Closes every window, which ends the program as closing the last window does.
  void quit();
  // Ends the event loop with `code` as the process's exit status.
  void exit(int code);
  // Enters the event loop on the calling thread and returns its exit code when it ends.
  int run_loop();
  // Runs the loop, then ends the process at once with its exit code: the loop's end is the
  // program's end, with no clean-up of the shell's own.
  [[noreturn]] void run() &&;

 private:
  std::unique_ptr<Impl> impl_;
};

inline Expected<Application> Builder::build(Context context) && {
  return std::move(*this).build(std::move(context), make_backend());
}

}  // namespace shell
