/*
 * Fills the identity record from constants and the build's version macros; the version's text and
 * its numeric parts come from separate macros, so the build has to keep them in agreement.
 */
#include "identity.h"

#include <string_view>

namespace quillmoor {

namespace {
constexpr std::string_view kProductName = "quillmoor";
}  // namespace

Identity make_identity() {
  return Identity{
      .product_name = std::string(kProductName),
      .identifier = "com.norvane.quillmoor",
      .window_title = "Quillmoor",
      .package = {.name = std::string(kProductName),
                  .version_text = QUILLMOOR_VERSION,
                  .version = {QUILLMOOR_VERSION_MAJOR, QUILLMOOR_VERSION_MINOR,
                              QUILLMOOR_VERSION_PATCH},
                  .authors = "you",
                  .description = "A Quillmoor"},
  };
}

}  // namespace quillmoor
