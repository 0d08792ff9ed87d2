#pragma once
// The arguments of the opener's commands, checked before anything is started. Each check gives
// the value to act on, or the text the page's promise is rejected with.

#include <optional>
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

// What the file system says of a path: where it really is (links and ".." resolved), or the
// errno of why it cannot be resolved.
struct PathFacts {
  std::optional<std::string> real_path;
  int error = 0;
};
PathFacts resolve_path(const std::string& path);

// What revealing an item shows: the item itself to a file manager, and the folder that really
// holds it to the opener when there is no file manager. The opener never gets the item: handed a
// file, it would open the file, and a downloaded launcher or script would run.
struct RevealPlan {
  std::string item;
  std::string folder;
};

// The plan for the page's path `given`, whose facts are `facts`; refused when it does not exist.
Expected<RevealPlan> plan_reveal(std::string_view given, const PathFacts& facts);

}  // namespace shell::opener
