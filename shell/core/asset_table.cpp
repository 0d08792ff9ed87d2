#include "shell/assets.h"

#include <brotli/decode.h>

#include <algorithm>
#include <memory>

namespace shell {
namespace {

struct DecoderDeleter {
  void operator()(BrotliDecoderState* state) const { BrotliDecoderDestroyInstance(state); }
};
using Decoder = std::unique_ptr<BrotliDecoderState, DecoderDeleter>;

}  // namespace

std::optional<Bytes> brotli_decode(std::span<const std::uint8_t> compressed) {
  Decoder decoder{BrotliDecoderCreateInstance(nullptr, nullptr, nullptr)};
  if (!decoder) return std::nullopt;

  std::size_t available_in = compressed.size();
  const std::uint8_t* next_in = compressed.data();
  // Page files compress a few times over; start near that and double when the decoder asks.
  Bytes out(std::max<std::size_t>(compressed.size() * 4, 1024));
  std::size_t used = 0;
  for (;;) {
    std::size_t available_out = out.size() - used;
    std::uint8_t* next_out = out.data() + used;
    const BrotliDecoderResult result = BrotliDecoderDecompressStream(
        decoder.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
    used = out.size() - available_out;
    if (result == BROTLI_DECODER_RESULT_SUCCESS) break;
    if (result != BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) return std::nullopt;
    out.resize(out.size() * 2);
  }
  // Bytes after the end of the stream mean the entry is not what the packer wrote.
  if (available_in != 0) return std::nullopt;
  out.resize(used);
  return out;
}

std::optional<Bytes> AssetTable::lookup(std::string_view key) const {
  const auto it = std::find_if(entries_.begin(), entries_.end(),
                               [key](const AssetEntry& entry) { return entry.key == key; });
  if (it == entries_.end()) return std::nullopt;
  return brotli_decode(it->compressed);
}

}  // namespace shell
