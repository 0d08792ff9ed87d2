// The image module: pictures decoded once into pixels that the calling window holds by rid.

#include <memory>

#include "command_table.h"
#include "core_modules.h"

namespace shell {

namespace {

constexpr std::string_view kImage = "core:image:default";

// Owns its pixels, and `pixmap` returns a copy, so whoever takes the picture does not depend on
// this resource staying open.
struct Image final : ImageResource {
  explicit Image(Pixmap p) : pixels(std::move(p)) {}
  Pixmap pixmap() const override { return pixels; }
  Pixmap pixels;
};

// Bounds each side before the two are multiplied: 16384 * 16384 * 4 is 2^30, which fits the 64-bit
// product in `new`.
constexpr std::int64_t kMaxSide = 16384;
// 64 MiB, which is exactly a 4096 by 4096 picture at 4 bytes a pixel. It limits raw pixels in
// `new` and encoded input in `from_bytes`.
constexpr std::size_t kMaxBytes = std::size_t{64}
                                  << 20;  // well past any icon or picture a page shows

// The last step of `new`, `from_bytes` and `from_path`. It takes the decoder's result unopened, so
// a failed decode gets the same wording from each, and files the pixels under the calling window's
// label.
Expected<Json> hold(CoreModules& modules, const Invocation& call, Expected<Pixmap> pixels) {
  if (!pixels) return Error{"the image could not be read: " + pixels.error().text};
  if (!call.window.exists()) return Error{"window not found"};
  const Rid rid = modules.services().resources.add(
      call.window.label(), std::make_shared<Image>(std::move(pixels).value()));
  // A rid of 0 means that the resource was not added, so it must not reach the page as a handle.
  if (rid == 0) return Error{"no more resources can be held"};
  return Json(rid);
}

// Looks the rid up under the calling window's label and as an `Image`, with one answer for each
// way to miss. The shared pointer returned keeps the pixels alive while the handler reads them.
Expected<std::shared_ptr<Image>> image(CoreModules& modules, const Invocation& call,
                                       const CallArgs& args) {
  auto rid = args.rid();
  if (!rid) return rid.error();
  auto found = modules.services().resources.find_as<Image>(call.window.label(), rid.value());
  if (!found) return Error{std::string(kResourceNotFound)};
  return found;
}

const CommandSpec kRows[] = {
    {"image",
     "new",
     {kImage},
     "{rgba: number[], width: number, height: number}",
     "rid",
     [](CoreModules& modules, Invocation& call, const CallArgs& args) -> Expected<Json> {
       auto width = args.integer("width", 1, kMaxSide);
       if (!width) return width.error();
       auto height = args.integer("height", 1, kMaxSide);
       if (!height) return height.error();
       // Four bytes a pixel: 2 by 3 gives 24. Both sides may be within their limit and the product
       // still too large: 16384 by 4096 is 256 MiB and is refused before the array is read.
       const auto expected = static_cast<std::size_t>(width.value() * height.value() * 4);
       if (expected > kMaxBytes) return args.invalid("width", "the image is too large");
       auto rgba = args.bytes("rgba", expected);
       if (!rgba) return rgba.error();
       // The length must match exactly, since the pixmap is built from the given sides and a
       // shorter array would leave its last rows without data.
       if (rgba.value().size() != expected) {
         return args.invalid("rgba", "expected width * height * 4 bytes");
       }
       return hold(modules, call,
                   Pixmap{static_cast<int>(width.value()), static_cast<int>(height.value()),
                          std::move(rgba).value()});
     }},
    {"image",
     "from_bytes",
     {kImage},
     "{bytes: number[]} (PNG, JPEG or TIFF)",
     "rid",
     [](CoreModules& modules, Invocation& call, const CallArgs& args) -> Expected<Json> {
       auto encoded = args.bytes("bytes", kMaxBytes);
       if (!encoded) return encoded.error();
       // The window does the decoding, so it is locked for the length of the call; `hold` then
       // checks again that it exists before adding the result.
       auto window = call.window.lock();
       if (!window) return Error{"window not found"};
       return hold(modules, call, window->decode_image(encoded.value()));
     }},
    {"image",
     "from_path",
     {kImage},
     "{path: string}",
     "rid",
     [](CoreModules& modules, Invocation& call, const CallArgs& args) -> Expected<Json> {
       // Reading a file hands its content to the page: only pages on the local origin may, never
       // a remote one, whatever the rules grant it. A host page shown on the remote
       // application's origin may not either: the application shares its origin.
       if (call.origin != "local") return Error{"reading files is not allowed for this page"};
       auto path = args.string("path");
       if (!path) return path.error();
       auto window = call.window.lock();
       if (!window) return Error{"window not found"};
       return hold(modules, call, window->read_image(path.value()));
     }},
    {"image",
     "rgba",
     {kImage},
     "{rid: number}",
     "number[]",
     [](CoreModules& modules, Invocation& call, const CallArgs& args) -> Expected<Json> {
       auto found = image(modules, call, args);
       if (!found) return found.error();
       const Bytes& rgba = found.value()->pixels.rgba;
       Json out = Json::array();
       // One JSON number for each byte, so a 100 by 100 picture gives 40000 elements. Reserving
       // avoids regrowing the array along the way.
       out.get_ref<Json::array_t&>().reserve(rgba.size());
       for (std::uint8_t byte : rgba) out.push_back(byte);
       return out;
     }},
    {"image",
     "size",
     {kImage},
     "{rid: number}",
     "{width, height}",
     [](CoreModules& modules, Invocation& call, const CallArgs& args) -> Expected<Json> {
       auto found = image(modules, call, args);
       if (!found) return found.error();
       const Pixmap& pixels = found.value()->pixels;
       return Json{{"width", pixels.width}, {"height", pixels.height}};
     }},
};

}  // namespace

std::span<const CommandSpec> image_commands() {
  return kRows;
}

}  // namespace shell
