#pragma once
// URL patterns in the URL Pattern standard's string form, in the part of it that access rules
// use: a literal or `*` (any run of characters) in each of protocol, hostname, port, pathname,
// search and hash, with `\` to take a character as it stands. Groups, named parts and modifiers
// are not supported and do not compile; neither do user names and passwords.
//
// Components left out follow the standard's string parser: after an authority that is followed
// by a path, the port is the scheme's default ("https://host/*" admits port 443 only); a pattern
// that ends with its host ("http://*") admits any port and any path; search and hash, when left
// out, admit anything, so a page URL with a query or fragment still matches.

#include <string>
#include <string_view>

#include "glob.h"
#include "shell/expected.h"

namespace shell {

class UrlPattern {
 public:
  static Expected<UrlPattern> compile(std::string_view pattern);
  // Whether `url`, an absolute URL, matches; text that is not one matches nothing.
  bool matches(std::string_view url) const;
  const std::string& text() const { return text_; }

 private:
  std::string text_;
  Glob protocol_, hostname_, port_, pathname_, search_, hash_;
};

}  // namespace shell
