#include "shell/deep_link.h"

#include "origin.h"
#include "shell/opener_url.h"

namespace shell {

Expected<std::optional<std::string>> deep_link(std::span<const std::string> arguments,
                                               std::string_view app_origin) {
  if (arguments.empty()) return std::optional<std::string>();
  if (arguments.size() > 1)
    return Error{"one link at most, not " + std::to_string(arguments.size())};
  const std::string& link = arguments.front();
  auto url = url_for_opener(link);
  if (!url) return Error{"the link " + link + " is not opened: " + url.error().text};
  // No local scheme can match: a link never reaches the program's own pages.
  if (origin_of("", url.value()) != app_origin) {
    return Error{"the link " + url.value() + " is not opened: it is not on " +
                 std::string(app_origin)};
  }
  return std::optional<std::string>(std::move(url).value());
}

}  // namespace shell
