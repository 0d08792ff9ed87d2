#pragma once
// Which pages may show desktop notifications: those of the content origins, which hold the
// permission from the start and are never asked. Any other origin is refused when it asks, so it
// never gets to show one.

#include <span>
#include <string>
#include <vector>

namespace shell {

// The content origins that a web view can grant: the web ones (http and https), each once.
std::vector<std::string> notifying_origins(std::span<const std::string> page_origins);

}  // namespace shell
