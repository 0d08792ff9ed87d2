// Feeds the label globs and URL patterns arbitrary patterns and texts. The input is a pattern,
// a newline, and a text to match it against.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "glob.h"
#include "url.h"
#include "url_pattern.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t newline = input.find('\n');
  const std::string_view pattern = input.substr(0, newline);
  const std::string_view text =
      newline == std::string_view::npos ? input : input.substr(newline + 1);

  if (auto glob = shell::Glob::compile(pattern)) {
    (void)glob.value().matches(text);
    (void)glob.value().matches(pattern);
  }
  if (auto url = shell::UrlPattern::compile(pattern)) {
    (void)url.value().matches(text);
    // A pattern with no wildcard or escape in it is a URL that it must itself match.
    if (pattern.find_first_of("*\\") == std::string_view::npos && shell::parse_url(pattern) &&
        !url.value().matches(pattern)) {
      __builtin_trap();
    }
  }
  (void)shell::parse_url(text);
  return 0;
}
