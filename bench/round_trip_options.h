#pragma once
// The round-trip benchmark's command line.

#include <optional>

namespace bench {

struct Options {
  int calls = 10'000;
  int warmup = 500;
  int depth = 64;  // calls in flight in the pipelined phases
  int timeout_seconds = 300;
};

// Nothing for an unknown flag, a missing or negative value, or zero calls, depth or time-out.
std::optional<Options> parse_options(int argc, char** argv);

inline constexpr const char* kUsage =
    "usage: bench_command_round_trip [--calls N] [--warmup N] [--depth K] [--timeout SECONDS]\n";

}  // namespace bench
