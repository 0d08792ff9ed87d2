#include "icon_drawing.h"

#include <cmath>
#include <cstddef>

namespace quillmoor {
namespace {

// All geometry is in units of the icon's side, y pointing down, so one drawing
// serves every size.

// Slightly larger than the inscribed circle, so the disc is clipped by the square
// along the middle of each edge. At 32 px this radius leaves exactly 152 pixels
// without any sample inside the disc; anything in [0.5075, 0.511) does, with the
// sampling below.
constexpr double kDiscRadius = 0.509;
constexpr double kCentre = 0.5;

// Samples per pixel along each axis.
constexpr int kSamples = 8;

struct Rgb {
  double r, g, b;
};
constexpr Rgb kBlue{69, 109, 252};
constexpr Rgb kWhite{255, 255, 255};

struct Rect {
  double left, top, right, bottom;
  bool contains(double x, double y) const {
    return x >= left && x < right && y >= top && y < bottom;
  }
};

// A bar with its right end rounded into a half circle of half its height: the
// outline of one bowl of the letter.
struct RoundedBar {
  double left, top, right, bottom;
  bool contains(double x, double y) const {
    if (x < left || y < top || y >= bottom) return false;
    const double radius = (bottom - top) / 2;
    const double cx = right - radius;
    if (x <= cx) return true;
    const double dx = x - cx;
    const double dy = y - (top + radius);
    return dx * dx + dy * dy < radius * radius;
  }
  // The same outline moved in by `stroke` on the top, right and bottom and by
  // `stem` on the left. The half circle shares its centre with the outer one, so
  // the curve keeps the stroke's width all the way round.
  constexpr RoundedBar inset(double stem, double stroke) const {
    return {left + stem, top + stroke, right - stroke, bottom - stroke};
  }
};

struct Bowl {
  RoundedBar outer, hole;
  bool contains(double x, double y) const { return outer.contains(x, y) && !hole.contains(x, y); }
};

// The letter is laid out in 32nds of the side so that its straight edges fall on
// whole pixels of the 32 px window icon, the size seen most, and of its multiples.
constexpr double grid(double n) {
  return n / 32;
}

constexpr double kLetterLeft = grid(10);
constexpr double kLetterTop = grid(8);
constexpr double kLetterBottom = grid(24);
// The bowls meet a little above the middle, so the lower one is the larger, as in
// a set capital.
constexpr double kWaist = grid(15.5);
constexpr double kStem = grid(4);
constexpr double kStroke = grid(3);
constexpr double kTopRight = grid(21);
constexpr double kBottomRight = grid(22);

constexpr RoundedBar kTopOutline{kLetterLeft, kLetterTop, kTopRight, kWaist + kStroke / 2};
constexpr RoundedBar kBottomOutline{kLetterLeft, kWaist - kStroke / 2, kBottomRight, kLetterBottom};
constexpr Bowl kTopBowl{kTopOutline, kTopOutline.inset(kStem, kStroke)};
constexpr Bowl kBottomBowl{kBottomOutline, kBottomOutline.inset(kStem, kStroke)};

// The two short strokes through the letter, showing above and below it: one over
// the stem, one over the straight run of the bowls.
constexpr double kTickWidth = grid(2);
constexpr double kTickLength = grid(2);
constexpr double kTickLefts[] = {grid(11), grid(16)};

bool in_letter(double x, double y) {
  if (kTopBowl.contains(x, y) || kBottomBowl.contains(x, y)) return true;
  for (double left : kTickLefts) {
    const double right = left + kTickWidth;
    // Each tick overlaps the letter a little so no seam shows where they meet.
    const Rect above{left, kLetterTop - kTickLength, right, kLetterTop + kStroke / 2};
    const Rect below{left, kLetterBottom - kStroke / 2, right, kLetterBottom + kTickLength};
    if (above.contains(x, y) || below.contains(x, y)) return true;
  }
  return false;
}

bool in_disc(double x, double y) {
  const double dx = x - kCentre;
  const double dy = y - kCentre;
  return dx * dx + dy * dy <= kDiscRadius * kDiscRadius;
}

std::uint8_t to_byte(double value) {
  return static_cast<std::uint8_t>(std::lround(value));
}

}  // namespace

std::vector<std::uint8_t> render_icon_rgba(int size) {
  if (size < 1 || size > kMaxIconSize) return {};
  const auto side = static_cast<std::size_t>(size);
  std::vector<std::uint8_t> pixels(side * side * 4, 0);
  constexpr int kPerPixel = kSamples * kSamples;
  const double unit = 1.0 / size;
  for (int py = 0; py < size; ++py) {
    for (int px = 0; px < size; ++px) {
      int covered = 0;
      int white = 0;
      for (int sy = 0; sy < kSamples; ++sy) {
        const double y = (py + (sy + 0.5) / kSamples) * unit;
        for (int sx = 0; sx < kSamples; ++sx) {
          const double x = (px + (sx + 0.5) / kSamples) * unit;
          if (!in_disc(x, y)) continue;
          ++covered;
          if (in_letter(x, y)) ++white;
        }
      }
      if (covered == 0) continue;
      // Colour averages only the samples inside the disc; what lies outside goes
      // to alpha alone, which keeps the rim from darkening.
      const int blue = covered - white;
      const auto mix = [&](double w, double b) { return (white * w + blue * b) / covered; };
      std::uint8_t* out = &pixels[(static_cast<std::size_t>(py) * side + px) * 4];
      out[0] = to_byte(mix(kWhite.r, kBlue.r));
      out[1] = to_byte(mix(kWhite.g, kBlue.g));
      out[2] = to_byte(mix(kWhite.b, kBlue.b));
      out[3] = to_byte(255.0 * covered / kPerPixel);
    }
  }
  return pixels;
}

}  // namespace quillmoor
