/*
 * Picks the http and https origins out of a window's page origins, keeping their order and
 * dropping repeats, which are found by exact text.
 */
#include "shell/rules/notification_rule.h"

#include <algorithm>

#include "shell/url_scheme.h"

namespace shell {

std::vector<std::string> notifying_origins(std::span<const std::string> page_origins) {
  std::vector<std::string> origins;
  for (const auto& origin : page_origins) {
    const std::string scheme = url_scheme(origin);
    if (scheme != "https" && scheme != "http") continue;
    if (std::ranges::find(origins, origin) == origins.end()) origins.push_back(origin);
  }
  return origins;
}

}  // namespace shell
