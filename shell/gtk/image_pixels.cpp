#include "image_pixels.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cstring>

#include "gobject_ref.h"

namespace shell::gtk {

namespace {

// GTK 4.8 hands textures out only as premultiplied ARGB words; pages want RGBA as it was made, so
// each colour is divided back out of its alpha (exact for opaque pixels, within rounding else).
Pixmap pixels_of(GdkTexture* texture) {
  const int width = gdk_texture_get_width(texture);
  const int height = gdk_texture_get_height(texture);
  const std::size_t stride = static_cast<std::size_t>(width) * 4;
  Bytes words(stride * static_cast<std::size_t>(height));
  gdk_texture_download(texture, words.data(), stride);
  Pixmap out{width, height, {}};
  out.rgba.reserve(words.size());
  for (std::size_t i = 0; i < words.size(); i += 4) {
    // Each pixel is one native-endian ARGB word.
    std::uint32_t word = 0;
    std::memcpy(&word, &words[i], 4);
    const unsigned a = word >> 24;
    const auto channel = [a](unsigned premultiplied) {
      return static_cast<std::uint8_t>(a == 0 ? 0u
                                              : std::min(255u, (premultiplied * 255 + a / 2) / a));
    };
    out.rgba.push_back(channel((word >> 16) & 0xFF));
    out.rgba.push_back(channel((word >> 8) & 0xFF));
    out.rgba.push_back(channel(word & 0xFF));
    out.rgba.push_back(static_cast<std::uint8_t>(a));
  }
  return out;
}

Expected<Pixmap> from_result(GdkTexture* raw_texture, GError* raw_error) {
  auto texture = Ref<GdkTexture>::adopt(raw_texture);
  ErrorPtr error(raw_error);
  if (!texture) return Error{error ? error->message : "unknown format"};
  return pixels_of(texture.get());
}

}  // namespace

Expected<Pixmap> decode_image(const Bytes& encoded) {
  const BytesPtr bytes(g_bytes_new(encoded.data(), encoded.size()));
  GError* error = nullptr;
  GdkTexture* texture = gdk_texture_new_from_bytes(bytes.get(), &error);
  return from_result(texture, error);
}

Expected<Pixmap> read_image(const std::string& path) {
  GError* error = nullptr;
  GdkTexture* texture = gdk_texture_new_from_filename(path.c_str(), &error);
  return from_result(texture, error);
}

}  // namespace shell::gtk
