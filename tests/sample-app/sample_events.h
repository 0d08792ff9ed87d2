// The server's event log: one event per line on stdout, read line by line by another process.
#pragma once

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace sample_app {

// Every event is flushed at once and never spans lines.
inline void emit(std::string_view line) {
  std::string out;
  out.reserve(line.size() + 1);
  for (char c : line) out += (c == '\n' || c == '\r') ? ' ' : c;
  out += '\n';
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fflush(stdout);
}

inline std::string dump(const nlohmann::json& j) {
  // Scripts and their results may carry bytes that are not UTF-8; replace rather than throw.
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace sample_app
