// A server's suggested file name for a download: whatever it is, the saved name is one plain,
// visible, valid UTF-8 file name within the limit, and numbering it keeps it so.
#include <set>
#include <string>

#include "fuzz_input.h"
#include "shell/rules/download_name.h"

namespace {

bool valid_utf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = lead < 0x80           ? 1
                         : (lead >> 5) == 0x6  ? 2
                         : (lead >> 4) == 0xE  ? 3
                         : (lead >> 3) == 0x1E ? 4
                                               : 0;
    if (length == 0 || i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) >> 6) != 0x2) return false;
    }
    i += length;
  }
  return true;
}

void require_safe(const std::string& name) {
  using shell::fuzz::require;
  require(!name.empty() && name.size() <= shell::kMaxFileNameBytes);
  require(name.front() != '.' && name != "..");
  require(name.find('/') == std::string::npos && name.find('\0') == std::string::npos);
  for (unsigned char c : name) require(c >= 0x20 && c != 0x7f);
  require(valid_utf8(name));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string safe = shell::safe_file_name(shell::fuzz::as_text(data, size));
  require_safe(safe);
  shell::fuzz::require(shell::safe_file_name(safe) == safe);  // a safe name stays as it is
  // The name and its first numbered forms taken: the next free one is safe and new.
  std::set<std::string> taken;
  for (int i = 0; i < 3; ++i) {
    const std::string free =
        shell::free_file_name(safe, [&](const std::string& n) { return taken.contains(n); });
    require_safe(free);
    shell::fuzz::require(taken.insert(free).second);
  }
  return 0;
}
