// The bundle icons as a reader sees them: each PNG, alone or inside the .icns and
// .ico containers, decoded with libpng, must give back the drawing at its size
// pixel for pixel. A stale file (drawing changed, app/icons/ not rewritten) or an
// encoder that loses or reorders bytes fails here.
#include <png.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "icon_drawing.h"
#include "icon_png.h"

namespace quillmoor {
namespace {

using Bytes = std::vector<std::uint8_t>;

const std::filesystem::path kBundleDir = QUILLMOOR_BUNDLE_ICONS_DIR;
constexpr char kRegenerate[] = "app/icons/ does not match the drawing: run sh tools/make-icons.sh";

struct Decoded {
  int width = 0;
  int height = 0;
  Bytes rgba;
  std::string error;
};

// Owns libpng's read state, which outlives a failed begin_read only until here.
struct PngImage {
  png_image image{};
  PngImage() { image.version = PNG_IMAGE_VERSION; }
  ~PngImage() { png_image_free(&image); }
  PngImage(const PngImage&) = delete;
  PngImage& operator=(const PngImage&) = delete;
};

Decoded decode_png(std::span<const std::uint8_t> png) {
  PngImage reader;
  png_image& image = reader.image;
  const auto failed = [&] {
    Decoded result;
    result.error = image.message;
    return result;
  };
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return failed();
  image.format = PNG_FORMAT_RGBA;
  Bytes rgba(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) return failed();
  return {static_cast<int>(image.width), static_cast<int>(image.height), std::move(rgba), {}};
}

Bytes read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Names the first pixel that differs, so a failure shows where and by how much.
testing::AssertionResult same_pixels(const Bytes& got, const Bytes& want, int size) {
  if (got.size() != want.size())
    return testing::AssertionFailure() << got.size() << " bytes, want " << want.size();
  int differing = 0;
  std::string first;
  for (std::size_t i = 0; i < got.size(); i += 4) {
    if (std::equal(&got[i], &got[i] + 4, &want[i])) continue;
    if (differing++ == 0) {
      const auto pixel = static_cast<int>(i / 4);
      auto rgba = [](const Bytes& b, std::size_t at) {
        return std::to_string(b[at]) + "," + std::to_string(b[at + 1]) + "," +
               std::to_string(b[at + 2]) + "," + std::to_string(b[at + 3]);
      };
      first = "at " + std::to_string(pixel % size) + "," + std::to_string(pixel / size) + " (" +
              rgba(got, i) + ", want " + rgba(want, i) + ")";
    }
  }
  if (differing == 0) return testing::AssertionSuccess();
  return testing::AssertionFailure() << differing << " pixels differ, first " << first;
}

// Checks one embedded or standalone PNG against the drawing at `size`.
void expect_drawing(std::span<const std::uint8_t> png, int size, const std::string& what) {
  SCOPED_TRACE(what);
  const Decoded decoded = decode_png(png);
  ASSERT_TRUE(decoded.error.empty()) << decoded.error;
  ASSERT_EQ(decoded.width, size);
  ASSERT_EQ(decoded.height, size);
  EXPECT_TRUE(same_pixels(decoded.rgba, render_icon_rgba(size), size)) << kRegenerate;
}

std::uint32_t be32(const Bytes& b, std::size_t at) {
  return std::uint32_t{b[at]} << 24 | std::uint32_t{b[at + 1]} << 16 |
         std::uint32_t{b[at + 2]} << 8 | b[at + 3];
}
std::uint16_t le16(const Bytes& b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}
std::uint32_t le32(const Bytes& b, std::size_t at) {
  return le16(b, at) | std::uint32_t{le16(b, at + 2)} << 16;
}

TEST(BundleIcons, PngFilesHoldTheDrawing) {
  for (const auto& [name, size] :
       {std::pair{"32x32.png", 32}, {"128x128.png", 128}, {"128x128@2x.png", 256}}) {
    const Bytes png = read_file(kBundleDir / name);
    ASSERT_FALSE(png.empty()) << "cannot read " << name;
    expect_drawing(png, size, name);
  }
}

TEST(BundleIcons, IcnsHoldsTheDrawingAtEachSize) {
  const Bytes icns = read_file(kBundleDir / "icon.icns");
  ASSERT_GE(icns.size(), 8u);
  ASSERT_EQ(std::string(icns.begin(), icns.begin() + 4), "icns");
  ASSERT_EQ(be32(icns, 4), icns.size()) << "the header's length is the whole file's";

  const std::map<std::string, int> expected{{"ic07", 128}, {"ic08", 256}, {"ic09", 512}};
  std::set<std::string> seen;
  std::size_t at = 8;
  while (at < icns.size()) {
    ASSERT_LE(at + 8, icns.size()) << "entry header cut off at " << at;
    const std::string type(icns.begin() + at, icns.begin() + at + 4);
    const std::uint32_t length = be32(icns, at + 4);  // includes the 8-byte entry header
    ASSERT_GE(length, 8u) << type;
    ASSERT_LE(at + length, icns.size()) << type << " runs past the end";
    const auto size = expected.find(type);
    ASSERT_NE(size, expected.end()) << "unexpected entry " << type;
    EXPECT_TRUE(seen.insert(type).second) << type << " twice";
    expect_drawing(std::span(icns).subspan(at + 8, length - 8), size->second, "icon.icns " + type);
    at += length;
  }
  EXPECT_EQ(seen, (std::set<std::string>{"ic07", "ic08", "ic09"}));
}

TEST(BundleIcons, IcoHoldsTheDrawingAtEachSize) {
  const Bytes ico = read_file(kBundleDir / "icon.ico");
  ASSERT_GE(ico.size(), 6u);
  EXPECT_EQ(le16(ico, 0), 0);  // reserved
  ASSERT_EQ(le16(ico, 2), 1) << "an icon, not a cursor";
  const std::size_t count = le16(ico, 4);
  const std::size_t directory_end = 6 + 16 * count;
  ASSERT_LE(directory_end, ico.size());

  std::set<int> sizes;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t entry = 6 + 16 * i;
    const int width = ico[entry] == 0 ? 256 : ico[entry];  // 0 stands for 256
    const int height = ico[entry + 1] == 0 ? 256 : ico[entry + 1];
    const std::string what = "icon.ico entry " + std::to_string(i);
    EXPECT_EQ(width, height) << what;
    EXPECT_EQ(le16(ico, entry + 6), 32) << what << ": bits per pixel";
    const std::uint32_t length = le32(ico, entry + 8);
    const std::uint32_t offset = le32(ico, entry + 12);
    ASSERT_GE(offset, directory_end) << what;
    ASSERT_LE(std::size_t{offset} + length, ico.size()) << what << " runs past the end";
    EXPECT_TRUE(sizes.insert(width).second) << what << ": " << width << " px twice";
    expect_drawing(std::span(ico).subspan(offset, length), width, what);
  }
  EXPECT_EQ(sizes, (std::set<int>{16, 32, 48, 256}));
}

// Every byte a different value, colour under zero alpha included: a swapped
// channel, a premultiplied pixel or a wrong row length shows.
Bytes distinct_bytes(int size) {
  Bytes rgba(static_cast<std::size_t>(size) * size * 4);
  for (std::size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<std::uint8_t>(i * 7 + 3);
  for (std::size_t i = 3; i < rgba.size(); i += 64) rgba[i] = 0;
  return rgba;
}

TEST(IconPng, DecodesToTheSamePixels) {
  const struct {
    const char* name;
    int size;
    Bytes rgba;
  } cases[] = {
      {"drawing, 1 px", 1, render_icon_rgba(1)},
      {"drawing, 17 px", 17, render_icon_rgba(17)},
      {"drawing, 48 px", 48, render_icon_rgba(48)},
      {"distinct bytes, 7 px", 7, distinct_bytes(7)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const IconPng encoded = encode_icon_png(c.rgba, c.size);
    ASSERT_TRUE(encoded.png) << encoded.error;
    const Decoded decoded = decode_png(*encoded.png);
    ASSERT_TRUE(decoded.error.empty()) << decoded.error;
    EXPECT_EQ(decoded.width, c.size);
    EXPECT_EQ(decoded.height, c.size);
    EXPECT_TRUE(same_pixels(decoded.rgba, c.rgba, c.size));
  }
}

TEST(IconPng, RefusesPixelsThatDoNotFillTheSquare) {
  // libpng would read size * size * 4 bytes whatever the buffer holds.
  const Bytes rgba = render_icon_rgba(4);
  const std::span<const std::uint8_t> all(rgba);
  for (const auto& [size, pixels] : {std::pair{4, all.first(all.size() - 1)},
                                     {4, all.first(4 * 4 * 3)},
                                     {5, all},
                                     {0, all.first(0)}}) {
    const IconPng encoded = encode_icon_png(pixels, size);
    EXPECT_FALSE(encoded.png) << size << " px from " << pixels.size() << " bytes";
    EXPECT_FALSE(encoded.error.empty());
  }
}

}  // namespace
}  // namespace quillmoor
