#pragma once
// Where a page comes from, and where a window's content is.

#include <optional>
#include <string>
#include <string_view>

namespace shell {

// "local" for a page on the application's local origin, scheme://host[:port] for any other page
// with a host (scheme and host in lower case, the port left out when it is the scheme's default),
// and "null" for everything else (about:blank, data: URLs, text that is no URL, a port past 65535).
std::string origin_of(std::string_view local_scheme, std::string_view uri);

// Where app paths resolve: `own_pages_url` when set, else the local origin.
std::string app_pages_base(std::string_view local_scheme, std::string_view own_pages_url);

// The absolute URL of a window's content: an app path resolves against `base` (one of
// app_pages_base), an absolute URL stays as it is.
std::string content_url(std::string_view base, std::string_view url);

// The asset path ("/" and the rest) of a URL under `own_pages_url`, its query and fragment aside;
// nothing for any other URL, and for every URL when `own_pages_url` is empty.
std::optional<std::string> own_page_path(std::string_view own_pages_url, std::string_view url);

}  // namespace shell
