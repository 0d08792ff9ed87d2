// The image module: pictures decoded once into textures that the calling window holds by rid.

#include <algorithm>
#include <cstring>
#include <limits>

#include <gtk/gtk.h>

#include "gobject_ref.h"
#include "gtk_modules.h"
#include "modules/core_modules.h"
#include "modules/module_plugin.h"
#include "shell/desktop.h"

namespace shell::gtk {

namespace {

Bytes rgba_bytes(GdkTexture* texture);

// A decoded picture, kept as a texture. Nothing is cached beside it: each pixmap() call downloads
// and converts the pixels again.
struct Image final : ImageResource {
  explicit Image(Ref<GdkTexture> t) : texture(std::move(t)) {}
  Pixmap pixmap() const override {
    return {gdk_texture_get_width(texture.get()), gdk_texture_get_height(texture.get()),
            rgba_bytes(texture.get())};
  }
  Ref<GdkTexture> texture;
};

constexpr std::int64_t kMaxSide = 16384;
// The tighter of the two limits for raw pixels: 4096 x 4096 x 4 bytes is exactly these 64 MiB,
// while two sides of kMaxSide would come to 1 GiB. It also caps the encoded input of "from_bytes".
constexpr std::size_t kMaxBytes = std::size_t{64}
                                  << 20;  // well past any icon or picture a page shows

using BytesPtr = std::unique_ptr<GBytes, decltype(&g_bytes_unref)>;

// g_bytes_new copies the data, so the result does not depend on `bytes` staying alive.
BytesPtr to_gbytes(const Bytes& bytes) {
  return BytesPtr(g_bytes_new(bytes.data(), bytes.size()), &g_bytes_unref);
}

// The last step of each command that makes a picture. The texture is filed under the calling
// window's label, the same label that later lookups pass, and the page gets the number. A rid of 0
// means that nothing was stored, so it becomes an error and is not handed out.
Expected<Json> hold(ModuleServices& services, const Invocation& call, Ref<GdkTexture> texture) {
  if (!call.window.exists()) return Error{"window not found"};
  const Rid rid =
      services.resources.add(call.window.label(), std::make_shared<Image>(std::move(texture)));
  if (rid == 0) return Error{"no more resources can be held"};
  return Json(rid);
}

// Takes over both the texture and the error. A null texture is what counts as failure; the error
// only supplies the message, if there is one.
Expected<Json> from_result(ModuleServices& services, const Invocation& call, GdkTexture* texture,
                           GError* raw_error) {
  ErrorPtr error(raw_error);
  if (!texture) {
    return Error{std::string("the image could not be read: ") +
                 (error ? error->message : "unknown format")};
  }
  return hold(services, call, Ref<GdkTexture>::adopt(texture));
}

// GTK 4.8 hands textures out only as premultiplied ARGB words; pages want RGBA as it was made, so
// each colour is divided back out of its alpha (exact for opaque pixels, within rounding else).
Bytes rgba_bytes(GdkTexture* texture) {
  const int width = gdk_texture_get_width(texture);
  const int height = gdk_texture_get_height(texture);
  // Four bytes a pixel and no padding between rows, so the loop below can walk the buffer in one
  // go: a 3 x 2 texture has a stride of 12 and 24 bytes in all.
  const std::size_t stride = static_cast<std::size_t>(width) * 4;
  Bytes pixels(stride * static_cast<std::size_t>(height));
  gdk_texture_download(texture, pixels.data(), stride);
  Bytes out;
  out.reserve(pixels.size());
  for (std::size_t i = 0; i < pixels.size(); i += 4) {
    // Each pixel is one native-endian ARGB word.
    std::uint32_t word = 0;
    // Copied, not cast, as a byte buffer may not be read through a wider pointer. The shifts below
    // then find the channels on either byte order.
    std::memcpy(&word, &pixels[i], 4);
    const unsigned a = word >> 24;
    // Adding a / 2 rounds to the nearest value: with alpha 128, a stored 64 gives (16320 + 64) /
    // 128 = 128. Alpha 0 gives 0, as there is nothing to divide by. The cap holds a colour greater
    // than its alpha within a byte: 200 with alpha 100 would come to 510.
    const auto channel = [a](unsigned premultiplied) {
      return a == 0 ? 0u : std::min(255u, (premultiplied * 255 + a / 2) / a);
    };
    out.push_back(channel((word >> 16) & 0xFF));
    out.push_back(channel((word >> 8) & 0xFF));
    out.push_back(channel(word & 0xFF));
    out.push_back(static_cast<std::uint8_t>(a));
  }
  return out;
}

// One JSON number for each byte, four to a pixel, so a 2 x 1 picture becomes an array of eight.
Json rgba_of(GdkTexture* texture) {
  const Bytes rgba = rgba_bytes(texture);
  Json out = Json::array();
  out.get_ref<Json::array_t&>().reserve(rgba.size());
  for (std::uint8_t byte : rgba) out.push_back(byte);
  return out;
}

}  // namespace

Plugin image_module(ModuleServices& services) {
  // Shared by "rgba" and "size": finds the image that the `rid` argument names under the calling
  // window's label. The returned pointer keeps the picture alive until the command is done, even
  // if the resource is dropped meanwhile.
  const auto image = [&services](const Invocation& call,
                                 const CallArgs& args) -> Expected<std::shared_ptr<Image>> {
    auto rid = args.rid();
    if (!rid) return rid.error();
    auto found = services.resources.find_as<Image>(call.window.label(), rid.value());
    if (!found) return Error{std::string(kResourceNotFound)};
    return found;
  };
  return module_plugin(
      "image",
      {
          {"new",
           [&services](Invocation& call, const CallArgs& args) -> Expected<Json> {
             auto width = args.integer("width", 1, kMaxSide);
             if (!width) return width.error();
             auto height = args.integer("height", 1, kMaxSide);
             if (!height) return height.error();
             const auto expected = static_cast<std::size_t>(width.value() * height.value() * 4);
             // Checked before the pixels are read. 5000 x 5000 passes both side limits but needs
             // 100,000,000 bytes, more than the 67,108,864 allowed.
             if (expected > kMaxBytes) return args.invalid("width", "the image is too large");
             auto rgba = args.bytes("rgba", expected);
             if (!rgba) return rgba.error();
             // The texture's layout follows from width, height and stride alone, so the buffer has
             // to match them exactly: 16 bytes for 2 x 2.
             if (rgba.value().size() != expected) {
               return args.invalid("rgba", "expected width * height * 4 bytes");
             }
             auto bytes = to_gbytes(rgba.value());
             // The texture keeps its own reference to the bytes, so the local one may go when the
             // command returns. The format is RGBA with colours not multiplied by alpha, in rows
             // without padding.
             return hold(
                 services, call,
                 Ref<GdkTexture>::adopt(gdk_memory_texture_new(
                     static_cast<int>(width.value()), static_cast<int>(height.value()),
                     GDK_MEMORY_R8G8B8A8, bytes.get(), static_cast<gsize>(width.value()) * 4)));
           }},
          {"from_bytes",
           [&services](Invocation& call, const CallArgs& args) -> Expected<Json> {
             auto encoded = args.bytes("bytes", kMaxBytes);
             if (!encoded) return encoded.error();
             auto bytes = to_gbytes(encoded.value());
             GError* error = nullptr;
             // GTK tells the format from the data itself. On failure it returns null and fills in
             // `error`, which from_result() frees.
             GdkTexture* texture = gdk_texture_new_from_bytes(bytes.get(), &error);
             return from_result(services, call, texture, error);
           }},
          {"from_path",
           [&services](Invocation& call, const CallArgs& args) -> Expected<Json> {
             // Reading a file hands its content to the page: only pages on the local origin may,
             // never a remote one, whatever the rules grant it. A host page shown on the remote
             // application's origin may not either: the application shares its origin.
             if (call.origin != "local") return Error{"reading files is not allowed for this page"};
             auto path = args.string("path");
             if (!path) return path.error();
             GError* error = nullptr;
             GdkTexture* texture = gdk_texture_new_from_filename(path.value().c_str(), &error);
             return from_result(services, call, texture, error);
           }},
          {"rgba",
           [image](Invocation& call, const CallArgs& args) -> Expected<Json> {
             auto found = image(call, args);
             if (!found) return found.error();
             return rgba_of(found.value()->texture.get());
           }},
          {"size",
           [image](Invocation& call, const CallArgs& args) -> Expected<Json> {
             auto found = image(call, args);
             if (!found) return found.error();
             // These are the picture's own pixels; no window's scale factor plays a part.
             GdkTexture* texture = found.value()->texture.get();
             return Json{{"width", gdk_texture_get_width(texture)},
                         {"height", gdk_texture_get_height(texture)}};
           }},
      });
}

}  // namespace shell::gtk
