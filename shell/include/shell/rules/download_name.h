#pragma once
// The name a download is saved under: what the server suggests, made safe to create in the
// download folder, and free there.

#include <functional>
#include <string>
#include <string_view>

namespace shell {

// The longest file name most Linux file systems take, in bytes.
inline constexpr std::size_t kMaxFileNameBytes = 255;

// A plain file name from a server's suggestion: no path separators, no "..", no leading dot (a
// hidden file the user cannot find, or a shell's start-up file), no control characters, valid
// UTF-8, at most kMaxFileNameBytes bytes with the extension kept. Never empty.
std::string safe_file_name(std::string_view suggested);

// `name` itself when `taken` says it is free, else the first free of "stem (1).ext",
// "stem (2).ext", ..., each still within kMaxFileNameBytes. `name` must be a safe name.
std::string free_file_name(std::string_view name,
                           const std::function<bool(const std::string&)>& taken);

}  // namespace shell
