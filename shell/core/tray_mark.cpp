/*
 * Paints a round mark with a white ring, either alone on a transparent square or over an icon's
 * bottom-right corner. Both public functions turn away the none mark and unusable sizes before
 * calling draw, which relies on that. For each pixel draw measures how much the disc covers, and
 * blend mixes in the colour by that share.
 */
#include "tray_mark.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace shell {

namespace {

using Rgb = std::array<std::uint8_t, 3>;

constexpr Rgb kRing{255, 255, 255};
constexpr Rgb kUnread{224, 27, 36};
constexpr Rgb kAttention{245, 158, 11};

// Source over destination, neither premultiplied.
void blend(std::uint8_t* pixel, const Rgb& colour, double coverage) {
  // Also keeps alpha above zero for the division below, which a transparent pixel with no coverage
  // would break.
  if (coverage <= 0) return;
  const double below = pixel[3] / 255.0;
  const double alpha = coverage + below * (1 - coverage);
  for (int c = 0; c < 3; ++c) {
    const double value = (colour[c] * coverage + pixel[c] * below * (1 - coverage)) / alpha;
    pixel[c] = static_cast<std::uint8_t>(std::lround(value));
  }
  pixel[3] = static_cast<std::uint8_t>(std::lround(alpha * 255));
}

// Draws the mark into the square at (left, top) of `size`, four samples a side per pixel for
// soft edges.
void draw(Pixmap& target, TrayMark mark, int left, int top, int size) {
  const Rgb fill = mark == TrayMark::unread ? kUnread : kAttention;
  const double radius = size / 2.0;
  // The ring is an eighth of the size but at least one pixel: size 16 gives radius 8 and inner 6,
  // size 4 gives 2 and 1.
  const double inner = radius - std::max(1.0, size / 8.0);
  constexpr int kSamples = 4;
  // Clipping to the target keeps the index into rgba within the buffer.
  for (int y = std::max(0, top); y < std::min(target.height, top + size); ++y) {
    for (int x = std::max(0, left); x < std::min(target.width, left + size); ++x) {
      int in_disc = 0, in_fill = 0;
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          // Samples sit at the centres of a 4 by 4 grid, at 0.125, 0.375, 0.625 and 0.875 of the
          // pixel, measured from the disc's centre.
          const double dx = x - left + (sx + 0.5) / kSamples - radius;
          const double dy = y - top + (sy + 0.5) / kSamples - radius;
          const double distance = std::hypot(dx, dy);
          in_disc += distance <= radius;
          in_fill += distance <= inner;
        }
      }
      std::uint8_t* pixel = &target.rgba[(static_cast<std::size_t>(y) * target.width + x) * 4];
      constexpr double kAll = kSamples * kSamples;
      // The ring goes down as a whole disc and the fill on top, so swapping the two would hide the
      // fill.
      blend(pixel, kRing, in_disc / kAll);
      blend(pixel, fill, in_fill / kAll);
    }
  }
}

bool well_formed(const Pixmap& pixmap) {
  // Widened before multiplying, so large sides do not overflow int.
  return pixmap.width > 0 && pixmap.height > 0 &&
         pixmap.rgba.size() == static_cast<std::size_t>(pixmap.width) * pixmap.height * 4;
}

}  // namespace

Pixmap tray_mark(TrayMark mark, int size) {
  if (mark == TrayMark::none || size <= 0) return {};
  Pixmap out{size, size, Bytes(static_cast<std::size_t>(size) * size * 4, 0)};
  draw(out, mark, 0, 0, size);
  return out;
}

Pixmap with_tray_mark(Pixmap icon, TrayMark mark) {
  if (mark == TrayMark::none || !well_formed(icon)) return icon;
  // A 22 by 22 icon gets an 11-pixel mark at (11, 11). A side of one pixel gives size 0, and draw
  // then changes nothing.
  const int size = std::min(icon.width, icon.height) / 2;
  draw(icon, mark, icon.width - size, icon.height - size, size);
  return icon;
}

}  // namespace shell
