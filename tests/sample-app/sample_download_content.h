#pragma once
// What the sample application's files hold, for the server and for the tests that check them.

#include <cstddef>
#include <string>

namespace sample {

// The content of a file of `size` bytes: "0123456789" repeated.
inline std::string download_content(std::size_t size) {
  std::string out;
  out.reserve(size);
  for (std::size_t i = 0; i < size; ++i) out += static_cast<char>('0' + i % 10);
  return out;
}

}  // namespace sample
