// The remembered-answers file as it may be found on disk, damaged or written by hand: read, it is
// either refused or a state whose own text reads back as the same state.
#include "fuzz_input.h"
#include "shell/rules/remembered.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto state = shell::Remembered::parse(shell::fuzz::as_text(data, size));
  if (!state) return 0;
  const std::string text = state.value().text();
  auto again = shell::Remembered::parse(text);
  shell::fuzz::require(static_cast<bool>(again));
  shell::fuzz::require(again.value().text() == text);
  return 0;
}
