// What the fuzzed core files refer to and the targets never use: the page API's script text and
// the platform's random source.
#include <cstdint>
#include <span>
#include <string_view>

#include "shell/random_bytes.h"

namespace shell {
namespace scripts {
extern const std::string_view page_api;
const std::string_view page_api = "";
}  // namespace scripts

void random_bytes(std::span<std::uint8_t> out) {
  for (auto& byte : out) byte = 0x5a;
}
}  // namespace shell
