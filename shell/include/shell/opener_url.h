#pragma once
// Which URLs a page may hand to the desktop's opener, and in what form. One rule for every way a
// URL leaves the program (the opener plug-in, the application's open_url): the opener and the
// browser behind it read a URL more loosely than the access rules do, so what they get must
// leave no room for a second reading.

#include <string>
#include <string_view>

#include "shell/expected.h"

namespace shell {

// The URL as the opener gets it, or why it may not have it. Refused: whitespace and control
// characters anywhere (ASCII or Unicode, bidirectional marks included), text that is not UTF-8,
// a user name or password before the host, and anything that is not then an RFC 3986 URL with a
// scheme. An internationalised host goes on in its punycode form, so that a look-alike name
// reaches the browser as what it is; other non-ASCII text is percent-encoded as a browser would.
Expected<std::string> url_for_opener(std::string_view url);

}  // namespace shell
