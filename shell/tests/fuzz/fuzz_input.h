#pragma once
// Splitting one fuzz input into the fields a target needs.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace shell::fuzz {

inline std::string_view as_text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// The text up to the first newline, and what follows it (all of `input` when there is none).
inline std::pair<std::string_view, std::string_view> split_line(std::string_view input) {
  const std::size_t newline = input.find('\n');
  if (newline == std::string_view::npos) return {input, input};
  return {input.substr(0, newline), input.substr(newline + 1)};
}

// A check the code under test must never fail: a crash the fuzzer reports with its input.
inline void require(bool holds) {
  if (!holds) __builtin_trap();
}

}  // namespace shell::fuzz
