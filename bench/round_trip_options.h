#pragma once
// The round-trip benchmark's command line.

#include <optional>

namespace bench {

struct Options {
  int calls = 2'000;  // timed calls of each phase in each round
  int warmup = 500;
  int depth = 64;  // calls in flight in the pipelined phases
  int timeout_seconds = 300;
  // The phases run this many times over, in turn, so that a change in the machine's load falls on
  // both sides of each ratio; the figures are the medians over the rounds.
  int rounds = 5;
};

// Nothing for an unknown flag, a missing or negative value, or zero calls, depth, time-out or
// rounds.
std::optional<Options> parse_options(int argc, char** argv);

inline constexpr const char* kUsage =
    "usage: bench_command_round_trip [--calls N] [--warmup N] [--depth K] [--rounds R] "
    "[--timeout SECONDS]\n";

}  // namespace bench
