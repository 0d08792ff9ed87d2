#pragma once

#include <cstdint>
#include <vector>

namespace quillmoor {

// Largest size render_icon_rgba draws; bigger requests are refused rather than
// allocating without bound.
inline constexpr int kMaxIconSize = 1024;

// Draws the application icon at size x size pixels: non-premultiplied RGBA,
// four bytes a pixel, rows from top to bottom. Returns an empty vector when
// size is not in [1, kMaxIconSize].
std::vector<std::uint8_t> render_icon_rgba(int size);

}  // namespace quillmoor
