/*
 * Turns the command line into Options, starting from the defaults and overwriting one field for
 * each flag and value pair. The first bad argument ends the parse with nothing.
 */
#include "round_trip_options.h"

#include <charconv>
#include <string_view>

namespace bench {

namespace {

std::optional<int> non_negative(std::string_view text) {
  int value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text has to be the number: "12x" stops at the x and is refused, as are an empty text
  // and a value too large for int.
  if (error != std::errc{} || end != text.data() + text.size() || value < 0) return std::nullopt;
  return value;
}

}  // namespace

std::optional<Options> parse_options(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    std::string_view flag = argv[i];
    int* target = flag == "--calls"     ? &options.calls
                  : flag == "--warmup"  ? &options.warmup
                  : flag == "--depth"   ? &options.depth
                  : flag == "--rounds"  ? &options.rounds
                  : flag == "--timeout" ? &options.timeout_seconds
                                        : nullptr;
    // A flag in last place has no value to read. A repeated flag is accepted, and its last value
    // wins.
    if (!target || i + 1 == argc) return std::nullopt;
    auto value = non_negative(argv[++i]);
    if (!value) return std::nullopt;
    *target = *value;
  }
  // Two timed calls at least: the pipelined figure is taken between the first and last arrival.
  if (options.calls < 2 || options.depth == 0 || options.rounds == 0 ||
      options.timeout_seconds == 0) {
    return std::nullopt;
  }
  return options;
}

}  // namespace bench
