#pragma once
// The system's cryptographic random source, which every backend provides.

#include <cstdint>
#include <span>

namespace shell {

// Fills `out` from the system's cryptographic random source.
void random_bytes(std::span<std::uint8_t> out);

}  // namespace shell
