#include "icon_drawing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace quillmoor {
namespace {

struct Pixel {
  int r, g, b, a;
  bool operator==(const Pixel&) const = default;
};
constexpr Pixel kOpaqueBlue{69, 109, 252, 255};
constexpr Pixel kOpaqueWhite{255, 255, 255, 255};

class Image {
 public:
  explicit Image(int size) : size_(size), rgba_(render_icon_rgba(size)) {}
  int size() const { return size_; }
  std::size_t byte_count() const { return rgba_.size(); }
  Pixel at(int x, int y) const {
    const std::uint8_t* p = &rgba_[(static_cast<std::size_t>(y) * size_ + x) * 4];
    return {p[0], p[1], p[2], p[3]};
  }
  int count(auto predicate) const {
    int n = 0;
    for (int y = 0; y < size_; ++y)
      for (int x = 0; x < size_; ++x)
        if (predicate(at(x, y))) ++n;
    return n;
  }

 private:
  int size_;
  std::vector<std::uint8_t> rgba_;
};

bool transparent(const Pixel& p) {
  return p.a == 0;
}

// How white a pixel is, from 0 (the disc's blue) to 1, weighted by its coverage.
double ink(const Pixel& p) {
  return (p.r - kOpaqueBlue.r) / 186.0 * (p.a / 255.0);
}

struct Shares {
  double coverage = 0;
  double ink = 0;
};
Shares shares(const Image& image) {
  Shares s;
  for (int y = 0; y < image.size(); ++y) {
    for (int x = 0; x < image.size(); ++x) {
      s.coverage += image.at(x, y).a / 255.0;
      s.ink += ink(image.at(x, y));
    }
  }
  const double pixels = double(image.size()) * image.size();
  return {s.coverage / pixels, s.ink / pixels};
}

TEST(IconDrawing, RefusesSizesOutOfRange) {
  for (int size : {0, -1, -32, kMaxIconSize + 1})
    EXPECT_TRUE(render_icon_rgba(size).empty()) << size;
  for (int size : {1, 2, 3, 17}) {
    EXPECT_EQ(render_icon_rgba(size).size(), std::size_t(size) * size * 4) << size;
  }
}

TEST(IconDrawing, WindowIconLeavesOnlyTheCornersTransparent) {
  const Image icon(32);
  ASSERT_EQ(icon.byte_count(), 32u * 32u * 4u);
  EXPECT_EQ(icon.count(transparent), 152);
  for (const auto& [x, y] : {std::pair{0, 0}, {31, 0}, {0, 31}, {31, 31}})
    EXPECT_EQ(icon.at(x, y), (Pixel{0, 0, 0, 0})) << x << "," << y;
  // The disc is a little larger than the square: the middle of each edge is covered.
  for (const auto& [x, y] : {std::pair{15, 0}, {16, 31}, {0, 16}, {31, 15}})
    EXPECT_EQ(icon.at(x, y).a, 255) << x << "," << y;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      if (!transparent(icon.at(x, y))) continue;
      const double dx = x + 0.5 - 16;
      const double dy = y + 0.5 - 16;
      EXPECT_GT(dx * dx + dy * dy, 15.0 * 15.0) << "hole inside the disc at " << x << "," << y;
    }
  }
}

TEST(IconDrawing, CoverageIsSymmetric) {
  // The disc is round whatever the letter on it looks like, so alpha must not
  // change under mirroring or transposing; a sampling grid off by part of a pixel
  // breaks this.
  for (int size : {16, 32, 48}) {
    const Image icon(size);
    const int last = size - 1;
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        const int a = icon.at(x, y).a;
        ASSERT_EQ(a, icon.at(last - x, y).a) << size << ": " << x << "," << y;
        ASSERT_EQ(a, icon.at(x, last - y).a) << size << ": " << x << "," << y;
        ASSERT_EQ(a, icon.at(y, x).a) << size << ": " << x << "," << y;
      }
    }
  }
}

TEST(IconDrawing, WhiteLetterOnBlueDisc) {
  const Image icon(32);
  int white_in_middle = 0;
  for (int y = 8; y < 24; ++y)
    for (int x = 8; x < 24; ++x)
      if (icon.at(x, y) == kOpaqueWhite) ++white_in_middle;
  EXPECT_GE(white_in_middle, 40);
  // The letter keeps off the rim: a ring of pure blue surrounds it.
  for (const auto& [x, y] : {std::pair{4, 16}, {27, 16}, {16, 3}, {16, 28}, {8, 8}, {23, 23}})
    EXPECT_EQ(icon.at(x, y), kOpaqueBlue) << x << "," << y;
  EXPECT_GT(icon.count([](const Pixel& p) { return p == kOpaqueBlue; }), 400);
}

TEST(IconDrawing, ColoursLieBetweenBlueAndWhite) {
  // Non-premultiplied: an edge pixel keeps full colour and only its alpha drops, and
  // every colour is a mix of the two paints, in the same proportion in each channel.
  for (int size : {16, 32, 128}) {
    const Image icon(size);
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        const Pixel p = icon.at(x, y);
        if (p.a == 0) {
          ASSERT_EQ(p, (Pixel{0, 0, 0, 0})) << size << ": " << x << "," << y;
          continue;
        }
        const double t = (p.r - 69) / 186.0;
        ASSERT_GE(t, 0.0) << size << ": " << x << "," << y;
        ASSERT_LE(t, 1.0) << size << ": " << x << "," << y;
        ASSERT_NEAR(p.g, 109 + t * 146, 1.0) << size << ": " << x << "," << y;
        ASSERT_NEAR(p.b, 252 + t * 3, 1.0) << size << ": " << x << "," << y;
      }
    }
  }
}

TEST(IconDrawing, SameDrawingAtEverySize) {
  const Image small(32);
  const Shares reference = shares(small);
  for (int size : {64, 128, 256}) {
    const Image large(size);
    const Shares s = shares(large);
    EXPECT_NEAR(s.coverage, reference.coverage, 0.002) << size;
    EXPECT_NEAR(s.ink, reference.ink, 0.002) << size;
  }
  // Fully transparent pixels grow slowly towards the area outside the disc as pixels
  // get finer (about 19 %), so the share is only roughly the same.
  const double transparent_share = small.count(transparent) / 1024.0;
  for (int size : {64, 128}) {
    const Image large(size);
    const double share = large.count(transparent) / (double(size) * size);
    EXPECT_NEAR(share, transparent_share, 0.04) << size;
  }

  // Averaging each 4 x 4 block of the 128 px drawing gives back the 32 px one, up
  // to sampling: the letter sits in the same place at both sizes.
  const Image large(128);
  double total_error = 0;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      double alpha = 0;
      double white = 0;
      for (int dy = 0; dy < 4; ++dy) {
        for (int dx = 0; dx < 4; ++dx) {
          const Pixel p = large.at(x * 4 + dx, y * 4 + dy);
          alpha += p.a / 16.0;
          white += ink(p) / 16.0;
        }
      }
      const Pixel q = small.at(x, y);
      EXPECT_NEAR(alpha, q.a, 12.0) << x << "," << y;
      EXPECT_NEAR(white, ink(q), 0.1) << x << "," << y;
      total_error += std::abs(white - ink(q));
    }
  }
  EXPECT_LT(total_error / 1024, 0.002);
}

}  // namespace
}  // namespace quillmoor
