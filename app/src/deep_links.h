#pragma once
// Links into the remote application given to a start of the program (`quillmoor <url>`, or
// `quillmoor quillmoor:<path>` as the desktop starts it for a link of the program's scheme): the
// window's frame goes there, the first start's once the host page listens, a later start's at
// once, through the single-instance activation.

#include <string>

#include "shell/app.h"

namespace quillmoor {

// The program's own link scheme, as the desktop entry registers it: `quillmoor:inbox` is
// https://<remote host>/inbox.
inline constexpr const char* kLinkScheme = "quillmoor";

// The page-API event that tells the host page where to take its frame: {url}.
inline constexpr const char* kLinkEvent = "quillmoor://link";

// Takes window main's frame to a start's link on `app_origin`; a refused one is named on
// standard error and opens nothing, not even in the browser: a command line or a launcher should
// not be a way to put another site's page in the application's place.
shell::StartHandler open_deep_links(std::string app_origin);

}  // namespace quillmoor
