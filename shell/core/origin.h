#pragma once
// Where a page comes from, and where a window's content is.

#include <string>
#include <string_view>

namespace shell {

// "local" for a page on the application's local origin, scheme://host[:port] for any other page
// with a host, and "null" for everything else (about:blank, data: URLs, text that is no URL).
std::string origin_of(std::string_view local_scheme, std::string_view uri);

// The absolute URL of a window's content: an app path resolves against the local origin, an
// absolute URL stays as it is.
std::string content_url(std::string_view local_scheme, std::string_view url);

}  // namespace shell
