// Writes the icon files from the drawing in icon_drawing.cpp:
//   make_icons --bundle <dir>        the PNG, ICNS and ICO files shipped with the app
//   make_icons --rgba-source <file>  a C++ source holding the 32 px window icon
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "icon_drawing.h"
#include "icon_png.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

void put_be32(Bytes& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void put_le16(Bytes& out, std::uint16_t value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void put_le32(Bytes& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8)
    out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void put_text(Bytes& out, std::string_view text) {
  out.insert(out.end(), text.begin(), text.end());
}

void append(Bytes& out, const Bytes& more) {
  out.insert(out.end(), more.begin(), more.end());
}

std::optional<Bytes> icon_png(int size) {
  const Bytes rgba = quillmoor::render_icon_rgba(size);
  if (rgba.empty()) return std::nullopt;
  quillmoor::IconPng encoded = quillmoor::encode_icon_png(rgba, size);
  if (!encoded.png)
    std::fprintf(stderr, "make_icons: %d px PNG: %s\n", size, encoded.error.c_str());
  return std::move(encoded.png);
}

struct IcnsEntry {
  std::string_view type;
  int size;
};

std::optional<Bytes> encode_icns() {
  static constexpr IcnsEntry kEntries[] = {{"ic07", 128}, {"ic08", 256}, {"ic09", 512}};
  Bytes body;
  for (const IcnsEntry& entry : kEntries) {
    const auto png = icon_png(entry.size);
    if (!png) return std::nullopt;
    put_text(body, entry.type);
    put_be32(body, static_cast<std::uint32_t>(png->size() + 8));
    append(body, *png);
  }
  Bytes out;
  put_text(out, "icns");
  put_be32(out, static_cast<std::uint32_t>(body.size() + 8));
  append(out, body);
  return out;
}

std::optional<Bytes> encode_ico() {
  static constexpr int kSizes[] = {16, 32, 48, 256};
  constexpr std::size_t kCount = std::size(kSizes);
  constexpr std::size_t kDirSize = 6 + 16 * kCount;
  Bytes dir;
  put_le16(dir, 0);  // reserved
  put_le16(dir, 1);  // icon, not cursor
  put_le16(dir, static_cast<std::uint16_t>(kCount));
  Bytes images;
  for (int size : kSizes) {
    const auto png = icon_png(size);
    if (!png) return std::nullopt;
    const auto side = static_cast<std::uint8_t>(size >= 256 ? 0 : size);  // 0 means 256
    dir.insert(dir.end(), {side, side, 0, 0});                            // no palette, reserved
    put_le16(dir, 1);                                                     // planes
    put_le16(dir, 32);                                                    // bits per pixel
    put_le32(dir, static_cast<std::uint32_t>(png->size()));
    put_le32(dir, static_cast<std::uint32_t>(kDirSize + images.size()));
    append(images, *png);
  }
  append(dir, images);
  return dir;
}

// Writes beside the target and renames, so an interrupted run never leaves a
// half-written file that a build would take as up to date.
bool write_file(const std::filesystem::path& path, const Bytes& data) {
  std::filesystem::path temp = path;
  temp += ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) {
      std::fprintf(stderr, "make_icons: cannot write %s\n", temp.c_str());
      return false;
    }
    out.write(reinterpret_cast<const char*>(data.data()),
              static_cast<std::streamsize>(data.size()));
    out.close();
    if (!out) {
      std::fprintf(stderr, "make_icons: error writing %s\n", temp.c_str());
      return false;
    }
  }
  std::error_code error;
  std::filesystem::rename(temp, path, error);
  if (error) {
    std::fprintf(stderr, "make_icons: cannot rename %s to %s: %s\n", temp.c_str(), path.c_str(),
                 error.message().c_str());
    std::filesystem::remove(temp, error);
    return false;
  }
  return true;
}

bool write_optional(const std::filesystem::path& path, const std::optional<Bytes>& data) {
  if (!data) {
    std::fprintf(stderr, "make_icons: could not draw %s\n", path.c_str());
    return false;
  }
  return write_file(path, *data);
}

int write_bundle(const std::filesystem::path& dir) {
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  if (error) {
    std::fprintf(stderr, "make_icons: cannot create %s: %s\n", dir.c_str(),
                 error.message().c_str());
    return 1;
  }
  const bool ok = write_optional(dir / "32x32.png", icon_png(32)) &&
                  write_optional(dir / "128x128.png", icon_png(128)) &&
                  write_optional(dir / "128x128@2x.png", icon_png(256)) &&
                  write_optional(dir / "icon.icns", encode_icns()) &&
                  write_optional(dir / "icon.ico", encode_ico());
  return ok ? 0 : 1;
}

int write_rgba_source(const std::filesystem::path& path) {
  constexpr int kSize = 32;  // kWindowIconSize in window_icon.h
  const Bytes rgba = quillmoor::render_icon_rgba(kSize);
  std::string text =
      "// Generated by make_icons from tools/icon_drawing.cpp; do not edit.\n"
      "#include \"window_icon.h\"\n\n"
      "namespace quillmoor {\n\n"
      "static_assert(kWindowIconSize == " +
      std::to_string(kSize) +
      ");\n\n"
      "const std::array<std::uint8_t, " +
      std::to_string(rgba.size()) + "> kWindowIconRgba = {\n";
  // One pixel row a line.
  for (std::size_t i = 0; i < rgba.size(); ++i) {
    if (i % (kSize * 4) == 0) text += "   ";
    text += ' ' + std::to_string(rgba[i]) + ',';
    if (i % (kSize * 4) == kSize * 4 - 1) text += '\n';
  }
  text += "};\n\n}  // namespace quillmoor\n";
  return write_file(path, Bytes(text.begin(), text.end())) ? 0 : 1;
}

int usage() {
  std::fprintf(stderr,
               "usage: make_icons --bundle <dir>\n"
               "       make_icons --rgba-source <out.cpp>\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return usage();
  const std::string_view mode = argv[1];
  const std::filesystem::path target = argv[2];
  if (mode == "--bundle") return write_bundle(target);
  if (mode == "--rgba-source") return write_rgba_source(target);
  return usage();
}
