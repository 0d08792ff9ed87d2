#pragma once
// Which origins get the web features a browser would ask the user about (notifications, camera,
// microphone, screen sharing): the remote content's own origins, as the application names them,
// and no other. The origin compared is the one WebKit reports for a request, never page text.

#include <string>
#include <string_view>
#include <vector>

namespace shell {

// scheme://host[:port] in lower case, the port left out when it is the scheme's default or 0
// (what WebKit reports for "none given").
std::string origin_text(std::string_view scheme, std::string_view host, unsigned port);

// Whether `origin` is one of `content_origins` (each an origin or any URL of it).
bool is_content_origin(const std::vector<std::string>& content_origins, std::string_view origin);

}  // namespace shell
