#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillmoor {

// A version in the Semantic Versioning 2.0.0 form MAJOR.MINOR.PATCH[-PRE][+BUILD].
struct SemVer {
  std::uint64_t major, minor, patch;
  std::vector<std::string> pre_release;  // dot-separated identifiers after '-'
  std::vector<std::string> build;        // dot-separated identifiers after '+'
  friend bool operator==(const SemVer&, const SemVer&) = default;
};

// Parses the whole of text, or returns nullopt if any part of it does not follow the
// grammar (no leading 'v', no surrounding spaces, numbers must fit in 64 bits).
std::optional<SemVer> parse_semver(std::string_view text);

}  // namespace quillmoor
