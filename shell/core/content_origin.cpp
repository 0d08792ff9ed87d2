/*
 * Decides whether an origin is among the allowed ones by bringing both sides to the same normal
 * text and comparing that.
 */
#include "content_origin.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "url.h"

namespace shell {

namespace {

bool is_default_port(std::string_view scheme, unsigned port) {
  return port == 0 || (scheme == "https" && port == 443) || (scheme == "http" && port == 80);
}

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// The origin of a URL in origin_text's form; nothing for a URL without a host.
std::optional<std::string> normalised(std::string_view url) {
  auto parsed = parse_url(url);
  if (!parsed || parsed->host.empty()) return std::nullopt;
  unsigned port = 0;
  for (char c : parsed->port) {
    // Testing port before it grows keeps it at 655359 or less, so it cannot overflow; 99999 leaves
    // the loop and is refused just after it.
    if (c < '0' || c > '9' || port > 65535) return std::nullopt;
    port = port * 10 + static_cast<unsigned>(c - '0');
  }
  if (port > 65535) return std::nullopt;
  return origin_text(parsed->scheme, parsed->host, port);
}

}  // namespace

std::string origin_text(std::string_view scheme, std::string_view host, unsigned port) {
  std::string out = lower(scheme);
  out.append("://").append(lower(host));
  // The start of out is the scheme already in lower case, so port 443 is dropped for "HTTPS" too.
  if (!is_default_port(out.substr(0, scheme.size()), port)) {
    out.append(":").append(std::to_string(port));
  }
  return out;
}

bool is_content_origin(const std::vector<std::string>& content_origins, std::string_view origin) {
  const auto asked = normalised(origin);
  // Must come before the comparison: two empty optionals are equal, so an unreadable origin would
  // match an unreadable entry of the list.
  if (!asked) return false;
  return std::any_of(content_origins.begin(), content_origins.end(),
                     [&](const std::string& allowed) { return normalised(allowed) == asked; });
}

}  // namespace shell
