#pragma once
// The page folder packed into the executable: one brotli stream per file, keyed by its path.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace shell {

using Bytes = std::vector<std::uint8_t>;

struct AssetEntry {
  std::string_view key;  // path with one leading "/", e.g. "/index.html"; compared exactly
  std::span<const std::uint8_t> compressed;  // one complete brotli stream
};

class AssetTable {
 public:
  constexpr AssetTable() = default;
  constexpr explicit AssetTable(std::span<const AssetEntry> entries) : entries_(entries) {}

  // Decodes the entry afresh. Nothing for an absent key or a stream that does not decode to its
  // exact end.
  std::optional<Bytes> lookup(std::string_view key) const;
  std::span<const AssetEntry> entries() const { return entries_; }

 private:
  std::span<const AssetEntry> entries_;
};

// Decodes one whole brotli stream; nothing unless it ends exactly at the end of `compressed`.
std::optional<Bytes> brotli_decode(std::span<const std::uint8_t> compressed);

// What the local origin answers for a request path.
struct LocalResponse {
  Bytes body;
  std::string_view content_type;
};

std::string_view content_type_for(std::string_view path);

// Empty path means "index.html"; the path is looked up with a leading "/"; a path that names no
// entry falls back to "/index.html". Nothing only when even the fallback is missing.
std::optional<LocalResponse> resolve_local_request(const AssetTable& table, std::string_view path);

}  // namespace shell
