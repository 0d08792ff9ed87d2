/*
 * Reads the scheme off the front of a text without parsing what follows, and checks it against a
 * list. An empty result stands for every text that has no well-formed scheme.
 */
#include "shell/url_scheme.h"

#include <algorithm>

#include "ascii.h"

namespace shell {

namespace {
bool is_alpha(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool is_digit(char c) {
  return c >= '0' && c <= '9';
}
}  // namespace

std::string url_scheme(std::string_view text) {
  if (text.find('\0') != std::string_view::npos) return {};
  if (text.empty() || !is_alpha(text.front())) return {};
  std::string scheme;
  // "HTTPS:x" gives "https"; "a/b:c" gives nothing, as the "/" comes before the colon.
  for (char c : text) {
    if (c == ':') return scheme;
    if (!is_alpha(c) && !is_digit(c) && c != '+' && c != '-' && c != '.') return {};
    scheme += ascii_lower(c);
  }
  return {};  // no ":" at all
}

bool url_scheme_allowed(std::string_view text, std::span<const std::string> allowed) {
  std::string scheme = url_scheme(text);
  // Without this, an empty entry in the list would admit text without a scheme.
  if (scheme.empty()) return false;
  return std::any_of(allowed.begin(), allowed.end(),
                     [&](const std::string& a) { return ascii_iequals(a, scheme); });
}

}  // namespace shell
