#pragma once

#include <span>
#include <string>
#include <string_view>

namespace shell {

// The scheme of a text that begins with one (a letter, then letters, digits, "+", "-", "."; then
// ":"), in lower case; empty when it does not begin with a scheme or holds a NUL.
std::string url_scheme(std::string_view text);

// Whether the text begins with a scheme that is one of `allowed` (compared without letter case).
bool url_scheme_allowed(std::string_view text, std::span<const std::string> allowed);

}  // namespace shell
