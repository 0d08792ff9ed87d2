#pragma once
// Native arrival stamps and the figures taken from them.

#include <chrono>
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace bench {

// Stamps taken on the native side as each call arrives. In a loop that sends the next call only
// once the previous one is answered, the gap between two arrivals is one full round trip, taken
// with a nanosecond clock (the page's performance.now() is coarsened to 1 ms).
class ArrivalClock {
 public:
  using Clock = std::chrono::steady_clock;

  // Reserved up front, so that no stamp pays for a reallocation; arrivals past `count` are only
  // counted.
  explicit ArrivalClock(std::size_t count) { stamps_.reserve(count); }
  void mark() {
    if (stamps_.size() < stamps_.capacity()) {
      stamps_.push_back(Clock::now());
    } else {
      ++extra_;
    }
  }
  std::size_t size() const { return stamps_.size() + extra_; }

  // The gaps between the last `count + 1` stamps, in ms; empty if there are not that many.
  std::vector<double> last_gaps(std::size_t count) const;
  // The time from the first to the last of the last `count` stamps, in ms.
  std::optional<double> last_span(std::size_t count) const;

 private:
  std::vector<Clock::time_point> stamps_;
  std::size_t extra_ = 0;
};

// One call after the other: the per-call round trip.
struct Sequential {
  double median = 0;     // ms
  double p90 = 0;        // ms, nearest rank
  double mean = 0;       // ms
  double page_mean = 0;  // ms, the page's own time for the whole loop over the count
};

// Many calls in flight: calls answered per second.
struct Pipelined {
  double per_second = 0;       // from the native stamps of the timed calls
  double page_per_second = 0;  // from the page's own time for the whole batch
};

Sequential summarize(std::vector<double> gaps_ms);

// The page's own timing of its loop, {"count":N,"total":ms}: the total, if the count is right.
std::optional<double> page_total(std::string_view json, int expected_count);

}  // namespace bench
