#include "identity.h"

namespace quillmoor {

namespace {
constexpr std::string_view kProductName = "quillmoor";
constexpr std::string_view kVersion = "2.1.0";
}  // namespace

shell::Expected<Identity> make_identity() {
  auto version = parse_semver(kVersion);
  if (!version) return shell::Error{"invalid version \"" + std::string(kVersion) + "\""};
  return Identity{
      .product_name = std::string(kProductName),
      .identifier = "com.norvane.quillmoor",
      .window_title = "Quillmoor",
      .package = {.name = std::string(kProductName),
                  .version_text = std::string(kVersion),
                  .version = *version,
                  .authors = "you",
                  .description = "A Quillmoor"},
  };
}

}  // namespace quillmoor
