#pragma once
// The native commands that pages of the application may call.

#include <string>
#include <vector>

#include "shell/expected.h"
#include "shell/invocation.h"

namespace quillmoor {

struct OpenerSettings {
  std::string program;               // started with the URL as its one argument
  std::vector<std::string> schemes;  // URLs of other schemes are not handed to it
};

// close_app, minimize_app, show_window, start_drag and open_url, by exact name. Each answers null;
// only open_url's argument errors reject.
shell::CommandHandler make_command_handler(OpenerSettings opener);

// The text of open_url's `url`, or the rejection's text.
shell::Expected<std::string> open_url_argument(const shell::Payload& args);

}  // namespace quillmoor
