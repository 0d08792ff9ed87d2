#include "icon_png.h"

#include <png.h>

#include <cstddef>
#include <utility>

namespace quillmoor {

IconPng encode_icon_png(std::span<const std::uint8_t> rgba, int size) {
  const auto side = static_cast<std::size_t>(size);
  if (size < 1 || rgba.size() != side * side * 4)
    return {std::nullopt, "expected " + std::to_string(size) + " x " + std::to_string(size) +
                              " RGBA pixels, got " + std::to_string(rgba.size()) + " bytes"};

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(size);
  image.height = static_cast<png_uint_32>(size);
  image.format = PNG_FORMAT_RGBA;

  // The first call only measures, the second writes; libpng frees its own state
  // after each call, success or not.
  png_alloc_size_t bytes = 0;
  if (!png_image_write_to_memory(&image, nullptr, &bytes, 0, rgba.data(), 0, nullptr))
    return {std::nullopt, image.message};
  std::vector<std::uint8_t> png(bytes);
  if (!png_image_write_to_memory(&image, png.data(), &bytes, 0, rgba.data(), 0, nullptr))
    return {std::nullopt, image.message};
  png.resize(bytes);
  return {std::move(png), {}};
}

}  // namespace quillmoor
