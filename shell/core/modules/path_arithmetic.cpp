#include "path_arithmetic.h"

#include <filesystem>

namespace shell::paths {

namespace {

std::string_view strip_trailing_slashes(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  return path;
}

}  // namespace

bool is_absolute(std::string_view path) {
  return std::filesystem::path(path).is_absolute();
}

std::string normalize(std::string_view path) {
  if (path.empty()) return ".";
  std::string out = std::filesystem::path(path).lexically_normal().string();
  // A root written with several slashes is one; lexically_normal leaves "///" as it is.
  if (out.find_first_not_of('/') == std::string::npos) return "/";
  // lexically_normal ends "a/b/.." as "a/"; only the input's own trailing slash, which says a
  // folder is meant, stays ("../", "./").
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  if (path.back() == '/' && out != "/") out += '/';
  return out;
}

std::string join(std::span<const std::string> parts) {
  std::string joined;
  for (const std::string& part : parts) {
    if (part.empty()) continue;
    if (!joined.empty()) joined += '/';
    joined += part;
  }
  return normalize(joined);
}

std::string resolve(std::span<const std::string> parts, std::string_view cwd) {
  std::string path;
  for (auto it = parts.rbegin(); it != parts.rend() && !is_absolute(path); ++it) {
    if (it->empty()) continue;
    path = path.empty() ? *it : *it + "/" + path;
  }
  if (!is_absolute(path)) path = std::string(cwd) + "/" + path;
  return std::string(strip_trailing_slashes(normalize(path)));
}

std::string dirname(std::string_view path) {
  if (path.empty()) return ".";
  const std::string parent =
      std::filesystem::path(strip_trailing_slashes(path)).parent_path().string();
  return parent.empty() ? "." : std::string(strip_trailing_slashes(parent));
}

std::string basename(std::string_view path, std::string_view ext) {
  path = strip_trailing_slashes(path);
  if (path == "/") return "";
  std::string name = std::filesystem::path(path).filename().string();
  if (!ext.empty() && name.size() > ext.size() && name.ends_with(ext)) {
    name.resize(name.size() - ext.size());
  }
  return name;
}

std::string extname(std::string_view path) {
  const std::string name = basename(path);
  if (name.find_first_not_of('.') == std::string::npos) return "";  // "..", "..."
  // A name that starts with its only dot (".profile") has none.
  return std::filesystem::path(name).extension().string();
}

}  // namespace shell::paths
