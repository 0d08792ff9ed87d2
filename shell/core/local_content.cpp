/*
 * Answers requests for the application's own files from an asset table. A path loses its query or
 * fragment and its extra leading slashes, and what is left is looked up as a key. The content type
 * comes from the key's extension, and a path without an asset falls back to the host page.
 */
#include "shell/assets.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "ascii.h"

namespace shell {
namespace {

constexpr std::string_view kHostPage = "/index.html";
constexpr std::string_view kDefaultType = "text/html";

constexpr std::array<std::pair<std::string_view, std::string_view>, 9> kTypes{{
    {"html", "text/html"},
    {"htm", "text/html"},
    {"css", "text/css"},
    {"svg", "image/svg+xml"},
    {"js", "text/javascript"},
    {"json", "application/json"},
    {"png", "image/png"},
    {"ico", "image/x-icon"},
    {"woff2", "font/woff2"},
}};

// With neither mark present, find_first_of gives npos and substr keeps the whole path.
std::string_view without_query(std::string_view path) {
  return path.substr(0, path.find_first_of("?#"));
}

}  // namespace

std::string_view content_type_for(std::string_view path) {
  path = without_query(path);
  // Only the last segment has an extension: "/v1.2/app" has none.
  const std::string_view name = path.substr(path.find_last_of('/') + 1);
  const std::size_t dot = name.find_last_of('.');
  if (dot == std::string_view::npos) return kDefaultType;
  const std::string_view extension = name.substr(dot + 1);
  for (const auto& [known, type] : kTypes) {
    if (ascii_iequals(extension, known)) return type;
  }
  return kDefaultType;
}

std::optional<LocalResponse> resolve_local_request(const AssetTable& table, std::string_view path) {
  path = without_query(path);
  // `//app.js?v=2` ends up as the key `/app.js`. For an empty path or one of slashes only, the
  // search gives npos, which min() cuts to the size; nothing is left and the key stays the host
  // page.
  path.remove_prefix(std::min(path.find_first_not_of('/'), path.size()));
  std::string key(kHostPage);
  if (!path.empty()) {
    key.assign(1, '/');
    key.append(path);
  }
  if (auto body = table.lookup(key)) return LocalResponse{std::move(*body), content_type_for(key)};
  // The page routes inside itself, so any other path gets the host page.
  if (auto body = table.lookup(kHostPage)) return LocalResponse{std::move(*body), kDefaultType};
  // Reached only when the table lacks the host page too.
  return std::nullopt;
}

}  // namespace shell
