#include "origin.h"

#include "url.h"

namespace shell {

std::string origin_of(std::string_view local_scheme, std::string_view uri) {
  auto url = parse_url(uri);
  if (!url) return "null";
  if (!local_scheme.empty() && url->scheme == local_scheme) return "local";
  if (url->host.empty()) return "null";
  std::string origin = url->scheme;
  origin.append("://").append(url->host);
  if (!url->port.empty()) origin.append(":").append(url->port);
  return origin;
}

std::string content_url(std::string_view local_scheme, std::string_view url) {
  if (parse_url(url)) return std::string(url);
  std::string absolute(local_scheme);
  absolute += "://localhost/";
  absolute += url;
  return absolute;
}

}  // namespace shell
