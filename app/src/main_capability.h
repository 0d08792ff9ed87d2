#pragma once
// Which pages may call the shell's plug-in commands: the host page and the remote application's
// own pages, in window `main` only. The application's own commands are outside these rules.

#include <string_view>

#include "shell/access.h"

namespace quillmoor {

// `remote_host` is the build's remote host; when it carries a port (test and demo builds), the
// remote pattern names that port, and without one it admits only https's default port.
shell::Capability main_capability(std::string_view remote_host);

}  // namespace quillmoor
