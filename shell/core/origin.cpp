/*
 * Reduces URLs to origins that can be compared as text, and maps between app paths and full URLs.
 * app_pages_base supplies the base that content_url puts before a path, and own_page_path takes
 * such a base off again.
 */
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
  if (url->port.empty()) return origin;
  unsigned long port = 0;
  for (char c : url->port) {
    port = port * 10 + static_cast<unsigned long>(c - '0');  // the parser lets only digits through
    // Checked after each digit, so a long port stops here before the number can overflow.
    if (port > 65535) return "null";
  }
  // One origin is written one way: without its scheme's default port, as WebKit reports it.
  const bool default_port =
      (url->scheme == "https" && port == 443) || (url->scheme == "http" && port == 80);
  // Written from the number, not the text, so 08080 and 8080 give one origin.
  if (!default_port) origin.append(":").append(std::to_string(port));
  return origin;
}

std::string app_pages_base(std::string_view local_scheme, std::string_view own_pages_url) {
  if (!own_pages_url.empty()) return std::string(own_pages_url);
  std::string base(local_scheme);
  base += "://localhost/";
  return base;
}

std::string content_url(std::string_view base, std::string_view url) {
  if (parse_url(url)) return std::string(url);
  std::string absolute(base);
  // Plain joining, with no slash added or removed: the base has to end in one.
  absolute += url;
  return absolute;
}

std::optional<std::string> own_page_path(std::string_view own_pages_url, std::string_view url) {
  if (own_pages_url.empty()) return std::nullopt;
  url = url.substr(0, url.find_first_of("?#"));
  if (!url.starts_with(own_pages_url)) return std::nullopt;
  return "/" + std::string(url.substr(own_pages_url.size()));
}

}  // namespace shell
