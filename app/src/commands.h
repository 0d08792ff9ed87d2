#pragma once
// The native commands that pages of the application may call.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shell/command_row.h"
#include "shell/expected.h"
#include "shell/invocation.h"
#include "shell/presence.h"
#include "shell/seam/platform.h"
#include "shell/start_bound.h"

namespace quillmoor {

struct OpenerSettings {
  std::string program;               // started with the URL as its one argument
  std::vector<std::string> schemes;  // URLs of other schemes are not handed to it
  // The bound on starts, shared with everything else that starts the opener; a command handler
  // made without one makes its own.
  std::shared_ptr<shell::StartGate> openings;
};

// Where set_badge and request_attention take effect: the application's, once it runs.
using PresenceSlot = std::shared_ptr<shell::Presence*>;

// What the application's commands share across calls.
struct AppCommands {
  shell::Platform& platform;  // the backend's: it watches the opener
  OpenerSettings opener;
  PresenceSlot presence;
  bool refusing_opener = false;  // the last open_url was refused: its line is written already
};
using AppCommandRow = shell::CommandRow<AppCommands>;

// close_app, minimize_app, show_window, start_drag, open_url, set_badge and request_attention:
// rows of the same shape as the shell's plug-in commands, keyed by their bare names, outside the
// access rules. Each answers null; only the argument errors of open_url and set_badge reject.
std::span<const AppCommandRow> app_command_rows();

// Answers the application's commands, by exact name, from their rows; `platform` outlives it.
shell::CommandHandler make_command_handler(shell::Platform& platform, OpenerSettings opener,
                                           PresenceSlot presence = {});

// Starts the opener with `url` as its only argument, no shell, when the URL's scheme is one of
// the opener's, the URL passes the opener's URL rule (and goes on in that rule's form), and the
// bound lets one more start; `on_end` runs on the main thread once `platform` saw it end. The
// reason, and nothing started, otherwise: a file: URL or an smb: share handed to the system opener
// could start a local program.
shell::Expected<shell::Ok> start_opener(shell::Platform& platform, const OpenerSettings& opener,
                                        std::string_view url,
                                        std::function<void(shell::ChildEnd)> on_end);

// The text of open_url's `url`, or the rejection's text.
shell::Expected<std::string> open_url_argument(const shell::CallArgs& args);

}  // namespace quillmoor
