#pragma once
// Internationalised host names in their ASCII (punycode) form. The one place in the core that
// knows IDNA: every rule that hands a host on asks here.

#include <optional>
#include <string>
#include <string_view>

namespace shell {

// The ASCII form of a host written in UTF-8 (UTS #46 mapping, non-transitional, as browsers
// read names), or nothing when it is not a valid internationalised name.
std::optional<std::string> host_to_ascii(std::string_view host);

}  // namespace shell
