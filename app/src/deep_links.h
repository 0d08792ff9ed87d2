#pragma once
// Links into the remote application given to a start of the program (`quillmoor <url>`, or
// `quillmoor quillmoor:<path>` as the desktop starts it for a link of the program's scheme): the
// window's frame goes there, the first start's once the host page listens, a later start's at
// once, through the single-instance activation.

#include <optional>
#include <string>

#include "shell/app.h"
#include "shell/context.h"

namespace quillmoor {

// The program's own link scheme, as the desktop entry registers it: `quillmoor:inbox` is
// https://<remote host>/inbox.
inline constexpr const char* kLinkScheme = "quillmoor";

// The page-API event that tells the host page where to take its frame: {url}.
inline constexpr const char* kLinkEvent = "quillmoor://link";

// Takes window main's frame to a start's link on `app_origin`; a refused one is named on
// standard error and opens nothing, not even in the browser: a command line or a launcher should
// not be a way to put another site's page in the application's place.
// `shown` is the first start's link when it was already its frame's first address
// (start_frame_at_link), which the first start's word then does not follow again.
shell::StartHandler open_deep_links(std::string app_origin, std::optional<std::string> shown);

// The host page's query item that names its frame's first address, when not the built-in root.
inline constexpr const char* kFrameQuery = "frame";

// Makes a first start's link, where shell::first_frame takes it, the first address of window
// main's frame: the host page is given it as data in its own address, and the load watch watches
// it, so that the loader, the failure screen and each retry are the link's. The link is then not
// followed again once the application has loaded (open_deep_links is given what this returns).
// A start without one changes nothing.
std::optional<std::string> start_frame_at_link(shell::Context& context,
                                               const std::string& app_origin);

}  // namespace quillmoor
