#pragma once

#include <array>
#include <cstdint>

namespace quillmoor {

// The window icon, drawn at build time by tools/make_icons: kWindowIconSize
// squared pixels of non-premultiplied RGBA, rows from top to bottom.
inline constexpr int kWindowIconSize = 32;
extern const std::array<std::uint8_t, 4096> kWindowIconRgba;

}  // namespace quillmoor
