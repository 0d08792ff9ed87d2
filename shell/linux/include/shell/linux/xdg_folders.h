#pragma once
// The user's folders by the XDG conventions: the base folders from the environment (XDG_CONFIG_HOME
// and its kin, each with its place under home), the runtime and temporary folders, and the user's
// own folders (downloads, pictures, ...) as the user-folder file sets them up.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "shell/seam/platform.h"

namespace shell::linux_desktop {

struct XdgEnvironment {
  // The environment's variables; an empty one counts as unset.
  std::function<std::optional<std::string>(std::string_view name)> variable;
  std::string home;
  // The user's own folders (desktop to templates) as the user-folder file has them.
  std::function<std::optional<std::string>(Folder)> user_dirs;
};

// The path of `kind` under `env`, as written there (not normalised), or nothing where none is
// set up. A base variable counts only when it holds an absolute path, as the convention says.
std::optional<std::string> xdg_folder(Folder kind, const XdgEnvironment& env);

// This process's environment: HOME (or the password database's home), with the user's own
// folders from `user_dirs`, which must outlive the answer's use.
XdgEnvironment process_environment(std::function<std::optional<std::string>(Folder)> user_dirs);

}  // namespace shell::linux_desktop
