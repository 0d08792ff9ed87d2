#pragma once
// A URL taken apart by an RFC 3986 parser (uriparser), with the parts that the shell's rules
// compare. Scheme and host come in lower case; the rest as written.

#include <optional>
#include <string>
#include <string_view>

namespace shell {

struct Url {
  std::string scheme;
  std::string host;        // an IPv6 literal keeps its brackets; empty when there is no host
  std::string port;        // digits as written; empty when none is given
  bool user_info = false;  // a user name or password comes before the host
  std::string path;  // "/a/b" for hierarchical URLs, the opaque part otherwise ("x@y" of mailto)
  std::optional<std::string> query;
  std::optional<std::string> fragment;
};

// Nothing for a text that is not an absolute URL (it has no scheme, or does not parse).
std::optional<Url> parse_url(std::string_view text);

}  // namespace shell
