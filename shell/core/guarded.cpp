#include "shell/guarded.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>

namespace shell {

namespace {

// Fixed storage, so that a report never allocates. Set once, early, on the main thread; the
// length is published after the bytes, for a report from another thread.
std::array<char, 64> report_name{'s', 'h', 'e', 'l', 'l'};
std::atomic<std::size_t> report_name_size{5};

}  // namespace

void set_report_name(std::string_view program) noexcept {
  const std::size_t n = std::min(program.size(), report_name.size());
  report_name_size.store(0, std::memory_order_release);
  std::copy_n(program.data(), n, report_name.data());
  report_name_size.store(n, std::memory_order_release);
}

void report_failure(std::string_view what, std::string_view detail) noexcept {
  std::array<char, 1024> line{};
  std::size_t used = 0;
  auto append = [&](std::string_view text) {
    const std::size_t room = line.size() - 1 - used;  // one byte is kept for the newline
    const std::size_t n = std::min(text.size(), room);
    std::copy_n(text.data(), n, line.data() + used);
    used += n;
  };
  append({report_name.data(), report_name_size.load(std::memory_order_acquire)});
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
