#pragma once
// A link into the remote application, given to a start of the program (`quillmoor <url>`) and
// handed through the single-instance activation to the running one, which takes its frame there.
// Beside it, the mark of a start by the desktop's autostart entry, which starts the program
// quietly.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "shell/expected.h"

namespace shell {

// The argument that the autostart entry starts the program with (shell/rules/autostart_entry.h):
// the session started it at login, not the user, so its window does not come to the front.
inline constexpr std::string_view kAutostartArgument = "--autostart";

// Whether a start's arguments carry the autostart mark.
bool started_at_login(std::span<const std::string> arguments);

// The start's arguments after the program's name: none (nothing to open: the window comes to the
// front), or one link, with or without the autostart mark. A link is a URL on `app_origin`
// (https://host[:port]) in the opener rule's form, or one of the program's own scheme
// (`link_scheme`, empty for none): `<scheme>:<path>[?query][#fragment]` stands for
// `<app_origin>/<path>...`. Refused, with the reason: a second link or any other argument, a URL
// the opener rule refuses, any other origin (a link could put a page of its choosing in the
// application's frame), and a scheme link that names a host (`<scheme>://...`) or holds what a
// URL parser reads as one (`<scheme>:/\host`, backslashes, control characters, spaces).
Expected<std::optional<std::string>> deep_link(std::span<const std::string> arguments,
                                               std::string_view app_origin,
                                               std::string_view link_scheme = {});

// The first start's link is the frame's first address when deep_link accepts it and the web view
// will request it exactly as written, which the load watch, comparing addresses, relies on: the
// origin in `app_origin`'s form, no fragment (never sent), no dot segment, and only characters
// that a URL parser keeps as they are. None: the frame starts at the application's root.
std::optional<std::string> first_frame(std::span<const std::string> arguments,
                                       std::string_view app_origin,
                                       std::string_view link_scheme = {});

}  // namespace shell
