#pragma once
// POSIX path arithmetic, as the page API's path module offers it, on std::filesystem's lexical
// operations. Nothing here looks at the file system: ".." cancels the segment before it whether or
// not that is a link.

#include <span>
#include <string>
#include <string_view>

namespace shell::paths {

bool is_absolute(std::string_view path);
// Collapses ".", ".." and repeated slashes; keeps one trailing slash; "" becomes ".".
std::string normalize(std::string_view path);
// The non-empty parts joined with "/", normalised; "." when there are none.
std::string join(std::span<const std::string> parts);
// An absolute path: the parts from the right until one is absolute, on top of `cwd`; no trailing
// slash but for "/".
std::string resolve(std::span<const std::string> parts, std::string_view cwd);
// Everything before the last segment; "." when there is no slash, "/" for a root's child.
std::string dirname(std::string_view path);
// The last segment, without `ext` when it ends with it and is more than it.
std::string basename(std::string_view path, std::string_view ext = {});
// The last segment's suffix from its last dot; "" for none and for names that start with their
// only dot (".profile").
std::string extname(std::string_view path);

}  // namespace shell::paths
