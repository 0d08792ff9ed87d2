#pragma once

#include <functional>
#include <string>
#include <vector>

#include "commands.h"
#include "shell/app.h"

namespace quillmoor {

// The URL opener and its schemes, as this build was configured.
OpenerSettings configured_opener();

// Puts the application together and runs it; the process ends with the event loop's exit code.
// `arguments` are the program's after its name (a link into the application, or none). `extend`
// adds to the builder (test builds register a probe there); `presence` is what the command
// handler's set_badge and request_attention act on; `platform` is the backend's, which the
// application owns.
[[noreturn]] void run(std::vector<std::string> arguments,
                      const std::function<void(shell::Builder&, const PresenceSlot& presence,
                                               shell::Platform& platform)>& extend = {});

// The arguments of main() after the program's name.
std::vector<std::string> arguments_of(int argc, char** argv);

}  // namespace quillmoor
