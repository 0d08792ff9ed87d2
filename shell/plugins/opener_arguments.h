#pragma once
// The arguments of the opener's commands, checked before anything is started. Each check gives
// the value to act on, or the text the page's promise is rejected with.

#include <string>
#include <string_view>

#include "shell/expected.h"
#include "shell/invocation.h"

namespace shell::opener {

// The string argument `name` of `command`.
Expected<std::string> string_argument(const Payload& args, std::string_view name,
                                      std::string_view command);

// Refuses a `with` argument: the page must not pick the program that runs.
Expected<Ok> no_chosen_program(const Payload& args);

// An absolute path with no NUL. Relative paths are refused, not resolved: the shell's working
// folder means nothing to a page, and an absolute path cannot be taken for an option of the
// opener program.
Expected<std::string> absolute_path(std::string path);

// The folder that holds the item at the absolute path `path`, lexically; "/" for "/" itself.
std::string parent_folder(std::string_view path);

}  // namespace shell::opener
