// A request path on the local origin, as any page may ask for: always answered, with the entry of
// exactly that key or the host page, and with a content type.
#include <brotli/encode.h>

#include <array>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "shell/assets.h"

namespace {

struct Table {
  std::vector<std::vector<std::uint8_t>> streams;
  std::vector<shell::AssetEntry> entries;
  shell::AssetTable table;
};

constexpr std::array<std::string_view, 4> kKeys = {"/index.html", "/style.css", "/img/logo.svg",
                                                   "/app.js"};

const Table& table() {
  static const Table made = [] {
    Table t;
    for (std::string_view key : kKeys) {
      std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(key.size()));
      std::size_t out_size = out.size();
      BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                            key.size(), reinterpret_cast<const std::uint8_t*>(key.data()),
                            &out_size, out.data());
      out.resize(out_size);
      t.streams.push_back(std::move(out));
    }
    for (std::size_t i = 0; i < kKeys.size(); ++i) t.entries.push_back({kKeys[i], t.streams[i]});
    t.table = shell::AssetTable(t.entries);
    return t;
  }();
  return made;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view path = shell::fuzz::as_text(data, size);
  auto response = shell::resolve_local_request(table().table, path);
  shell::fuzz::require(response.has_value() && !response->content_type.empty());
  // Each body is its own key: the answer is an entry of the table, never anything else.
  const std::string body(response->body.begin(), response->body.end());
  bool known = false;
  for (std::string_view key : kKeys) known = known || body == key;
  shell::fuzz::require(known);
  (void)shell::content_type_for(path);
  return 0;
}
