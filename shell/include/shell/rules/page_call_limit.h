#pragma once
// The largest page call the channel carries, for the backend to refuse anything larger before it
// converts or parses it.

#include <cstddef>

namespace shell {

// The largest legitimate call is an image's pixels: image|new takes up to 64 MiB of RGBA as a JSON
// array of numbers, at most four characters a byte ("255,"), and image|from_bytes takes 64 MiB of
// encoded bytes as a buffer. A mebibyte more leaves room for the name and the other arguments.
inline constexpr std::size_t kLargestImageBytes = std::size_t{64} << 20;
inline constexpr std::size_t kPageCallLimit = 4 * kLargestImageBytes + (std::size_t{1} << 20);

}  // namespace shell
