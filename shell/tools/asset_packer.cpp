// asset_packer --out <file.cpp> --namespace <ns> --name <symbol> <dir>
//
// Compresses every regular file under <dir> and writes a source defining
// `extern const shell::AssetTable <ns>::<symbol>` over them, keyed "/<path relative to dir>".
// Each stream is decoded again before anything is written, so a build never embeds a stream
// the application cannot read.

#include "shell/assets.h"

#include <brotli/encode.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Options {
  fs::path out;
  std::string ns;
  std::string name;
  fs::path dir;
};

struct Asset {
  std::string key;
  shell::Bytes compressed;
};

struct EncoderDeleter {
  void operator()(BrotliEncoderState* state) const { BrotliEncoderDestroyInstance(state); }
};
using Encoder = std::unique_ptr<BrotliEncoderState, EncoderDeleter>;

// Failures are reported where they happen; callers only need to know whether to go on.
void fail(const std::string& message) {
  std::fprintf(stderr, "asset_packer: %s\n", message.c_str());
}

std::optional<Options> parse_args(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "--out" && has_value) {
      options.out = argv[++i];
    } else if (arg == "--namespace" && has_value) {
      options.ns = argv[++i];
    } else if (arg == "--name" && has_value) {
      options.name = argv[++i];
    } else if (!arg.starts_with("--") && options.dir.empty()) {
      options.dir = arg;
    } else {
      fail("unexpected argument '" + std::string(arg) + "'");
      return std::nullopt;
    }
  }
  if (options.out.empty() || options.ns.empty() || options.name.empty() || options.dir.empty()) {
    fail("usage: asset_packer --out <file.cpp> --namespace <ns> --name <symbol> <dir>");
    return std::nullopt;
  }
  return options;
}

std::optional<shell::Bytes> read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  shell::Bytes bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) return std::nullopt;
  return bytes;
}

std::optional<shell::Bytes> encode(const shell::Bytes& input) {
  Encoder encoder{BrotliEncoderCreateInstance(nullptr, nullptr, nullptr)};
  if (!encoder || !BrotliEncoderSetParameter(encoder.get(), BROTLI_PARAM_QUALITY, 11) ||
      !BrotliEncoderSetParameter(encoder.get(), BROTLI_PARAM_LGWIN, 22)) {
    return std::nullopt;
  }
  shell::Bytes out(BrotliEncoderMaxCompressedSize(input.size()) + 64);
  std::size_t available_in = input.size();
  const std::uint8_t* next_in = input.data();
  std::size_t used = 0;
  while (!BrotliEncoderIsFinished(encoder.get())) {
    if (used == out.size()) out.resize(out.size() * 2);
    std::size_t available_out = out.size() - used;
    std::uint8_t* next_out = out.data() + used;
    if (!BrotliEncoderCompressStream(encoder.get(), BROTLI_OPERATION_FINISH, &available_in,
                                     &next_in, &available_out, &next_out, nullptr)) {
      return std::nullopt;
    }
    used = out.size() - available_out;
  }
  out.resize(used);
  return out;
}

std::optional<std::vector<Asset>> pack(const fs::path& dir) {
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) {
    fail("'" + dir.string() + "' is not a readable folder");
    return std::nullopt;
  }
  std::vector<Asset> assets;
  fs::recursive_directory_iterator it(dir, ec);
  for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    // Follows links to files, as the build would when it copies them.
    const fs::path& path = it->path();
    if (!it->is_regular_file(ec)) {
      if (ec) {
        fail("cannot inspect '" + path.string() + "': " + ec.message());
        return std::nullopt;
      }
      continue;
    }
    const auto bytes = read_file(path);
    if (!bytes) {
      fail("cannot read '" + path.string() + "'");
      return std::nullopt;
    }
    const auto compressed = encode(*bytes);
    if (!compressed) {
      fail("cannot compress '" + path.string() + "'");
      return std::nullopt;
    }
    if (shell::brotli_decode(*compressed) != *bytes) {
      fail("compressed '" + path.string() + "' does not decode to its contents");
      return std::nullopt;
    }
    assets.push_back({"/" + path.lexically_relative(dir).generic_string(), *compressed});
  }
  if (ec) {
    fail("cannot list '" + dir.string() + "': " + ec.message());
    return std::nullopt;
  }
  std::sort(assets.begin(), assets.end(),
            [](const Asset& a, const Asset& b) { return a.key < b.key; });
  return assets;
}

// Octal escapes are at most three digits, so they never swallow the character after them.
std::string string_literal(std::string_view text) {
  std::string literal = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7f && c != '"' && c != '\\') {
      literal += c;
    } else {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\%03o", byte);
      literal += escape;
    }
  }
  return literal + "\"";
}

std::string render(const Options& options, const std::vector<Asset>& assets) {
  std::ostringstream out;
  out << "// Generated by asset_packer; do not edit.\n"
      << "#include <cstdint>\n#include <string_view>\n\n#include \"shell/assets.h\"\n\n"
      << "namespace " << options.ns << " {\n"
      << "extern const shell::AssetTable " << options.name << ";\n";
  if (assets.empty()) {
    out << "constinit const shell::AssetTable " << options.name << "{};\n";
    out << "}  // namespace " << options.ns << "\n";
    return out.str();
  }
  out << "namespace {\n";
  for (std::size_t i = 0; i < assets.size(); ++i) {
    out << "constexpr std::uint8_t kData" << i << "[] = {";
    const shell::Bytes& data = assets[i].compressed;
    for (std::size_t j = 0; j < data.size(); ++j) {
      out << (j % 16 == 0 ? "\n    " : " ") << static_cast<unsigned>(data[j]) << ",";
    }
    out << "\n};\n";
  }
  out << "constexpr shell::AssetEntry kEntries[] = {\n";
  for (std::size_t i = 0; i < assets.size(); ++i) {
    out << "    {std::string_view(" << string_literal(assets[i].key) << ", " << assets[i].key.size()
        << "), kData" << i << "},\n";
  }
  out << "};\n}  // namespace\n"
      << "constinit const shell::AssetTable " << options.name << "{kEntries};\n"
      << "}  // namespace " << options.ns << "\n";
  return out.str();
}

// Written beside the target and renamed over it, so a failed run never leaves a file that looks
// up to date.
bool write_atomically(const fs::path& path, const std::string& text) {
  fs::path temp = path;
  temp += ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
      fail("cannot write '" + temp.string() + "'");
      return false;
    }
  }
  std::error_code ec;
  fs::rename(temp, path, ec);
  if (ec) {
    fail("cannot replace '" + path.string() + "': " + ec.message());
    fs::remove(temp, ec);
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const auto options = parse_args(argc, argv);
  if (!options) return 2;
  const auto assets = pack(options->dir);
  if (!assets) return 1;
  return write_atomically(options->out, render(*options, *assets)) ? 0 : 1;
}
