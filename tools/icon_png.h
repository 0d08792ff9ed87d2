#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quillmoor {

// A PNG file holding a size x size image given as render_icon_rgba returns it:
// non-premultiplied 8-bit RGBA, rows from top to bottom. On failure the error
// says why (a buffer of the wrong length, or libpng's own message).
struct IconPng {
  std::optional<std::vector<std::uint8_t>> png;
  std::string error;
};
IconPng encode_icon_png(std::span<const std::uint8_t> rgba, int size);

}  // namespace quillmoor
