#include "shell/guarded.h"

#include <errno.h>
#include <unistd.h>

#include <algorithm>
#include <array>

namespace shell {

void report_failure(std::string_view what, std::string_view detail) noexcept {
  std::array<char, 1024> line{};
  std::size_t used = 0;
  auto append = [&](std::string_view text) {
    const std::size_t room = line.size() - 1 - used;  // one byte is kept for the newline
    const std::size_t n = std::min(text.size(), room);
    std::copy_n(text.data(), n, line.data() + used);
    used += n;
  };
  append(program_invocation_short_name);
  append(": ");
  append(what);
  append(": ");
  const std::size_t detail_at = used;
  append(detail);
  std::replace_if(
      line.begin() + static_cast<std::ptrdiff_t>(detail_at),
      line.begin() + static_cast<std::ptrdiff_t>(used),
      [](char c) { return c == '\n' || c == '\r'; }, ' ');
  line[used++] = '\n';
  [[maybe_unused]] auto written = ::write(STDERR_FILENO, line.data(), used);
}

}  // namespace shell
