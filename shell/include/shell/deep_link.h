#pragma once
// A link into the remote application, given to a start of the program (`quillmoor <url>`) and
// handed through the single-instance activation to the running one, which takes its frame there.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "shell/expected.h"

namespace shell {

// The start's arguments after the program's name: none (nothing to open: the window comes to the
// front), or one URL on `app_origin` (scheme://host[:port]), in the opener rule's form. Refused,
// with the reason: a second argument, a URL the opener rule refuses, and any other origin, which
// a link could use to put a page of its choosing in the application's frame.
Expected<std::optional<std::string>> deep_link(std::span<const std::string> arguments,
                                               std::string_view app_origin);

}  // namespace shell
