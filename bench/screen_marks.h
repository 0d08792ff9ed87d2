#pragma once
// What the interaction benchmark reads off the screen's pixels: where the bench page's toolbar
// is, by its colours, and how many characters its search field shows.

#include <cstdint>
#include <optional>

#include "x_screen.h"

namespace bench {

// The bounding box of every pixel of exactly this colour, if there is one.
std::optional<Rect> find_colour(const Image& image, std::uint32_t rgb);

// The runs of columns that hold a dark pixel. The field shows each typed "." as one such run.
int dark_runs(const Image& image);

// The area inside a border of `inset` pixels.
Rect inside(const Rect& box, int inset);

}  // namespace bench
