/*
 * Scans captured pixels for a colour's bounding box and for separate dark marks, and shrinks a box
 * to the area within its border.
 */
#include "screen_marks.h"

#include <algorithm>

namespace bench {

std::optional<Rect> find_colour(const Image& image, std::uint32_t rgb) {
  // The box starts inside out, so the first match sets all four edges, and right stays -1 if
  // nothing matches.
  int left = image.width, top = image.height, right = -1, bottom = -1;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      if (image.at(x, y) != rgb) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  if (right < 0) return std::nullopt;
  return Rect{left, top, right - left + 1, bottom - top + 1};
}

int dark_runs(const Image& image) {
  // Dark: below half the brightness, so the anti-aliased rim of a dot does not join two dots.
  const auto dark = [](std::uint32_t p) {
    // The three channels are summed, so the limit is 384 out of 765.
    return ((p >> 16) & 0xff) + ((p >> 8) & 0xff) + (p & 0xff) < 3 * 128;
  };
  int runs = 0;
  bool in_run = false;
  for (int x = 0; x < image.width; ++x) {
    bool column = false;
    // The scan of a column stops at its first dark pixel.
    for (int y = 0; y < image.height && !column; ++y) column = dark(image.at(x, y));
    if (column && !in_run) ++runs;
    in_run = column;
  }
  return runs;
}

Rect inside(const Rect& box, int inset) {
  // A width of 10 with an inset of 6 gives 0, not -2.
  return {box.x + inset, box.y + inset, std::max(0, box.width - 2 * inset),
          std::max(0, box.height - 2 * inset)};
}

}  // namespace bench
