/*
 * Turns arrival stamps and the page's own report into the benchmark's figures. The gaps from
 * last_gaps() are the kind of samples summarize() takes, while last_span() gives one time for a
 * whole batch.
 */
#include "round_trip_stats.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include <nlohmann/json.hpp>

namespace bench {

namespace {

double ms(ArrivalClock::Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

}  // namespace

std::vector<double> ArrivalClock::last_gaps(std::size_t count) const {
  std::vector<double> gaps;
  // Once arrivals have gone unstored, the newest stamps held are no longer the last arrivals, so
  // no gaps are given.
  if (extra_ != 0 || stamps_.size() < count + 1) return gaps;
  gaps.reserve(count);
  // With 5 stamps and a count of 3, i runs from 2 to 4, and the first gap is stamp 2 minus stamp
  // 1.
  for (std::size_t i = stamps_.size() - count; i < stamps_.size(); ++i) {
    gaps.push_back(ms(stamps_[i] - stamps_[i - 1]));
  }
  return gaps;
}

std::optional<double> ArrivalClock::last_span(std::size_t count) const {
  if (extra_ != 0 || count < 2 || stamps_.size() < count) return std::nullopt;
  // A span over `count` stamps covers count - 1 gaps.
  return ms(stamps_.back() - stamps_[stamps_.size() - count]);
}

Sequential summarize(std::vector<double> samples) {
  Sequential stats;
  const std::size_t n = samples.size();
  if (n == 0) return stats;
  std::sort(samples.begin(), samples.end());
  stats.median = n % 2 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2;
  // Nearest rank: the smallest sample with at least 90 % of the samples at or below it.
  const auto rank = static_cast<std::size_t>(std::ceil(0.9 * static_cast<double>(n)));
  // For 5 samples the rank is ceil(4.5) = 5, which is index 4.
  stats.p90 = samples[std::max<std::size_t>(rank, 1) - 1];
  stats.mean = std::accumulate(samples.begin(), samples.end(), 0.0) / static_cast<double>(n);
  return stats;
}

std::optional<double> page_total(std::string_view json, int expected_count) {
  // Malformed text yields a discarded value instead of an exception, and the object check below
  // turns it away.
  auto parsed = nlohmann::json::parse(json, nullptr, /*allow_exceptions=*/false);
  if (!parsed.is_object()) return std::nullopt;
  auto count = parsed.find("count");
  auto total = parsed.find("total");
  if (count == parsed.end() || !count->is_number_integer() || *count != expected_count ||
      total == parsed.end() || !total->is_number()) {
    return std::nullopt;
  }
  return total->get<double>();
}

}  // namespace bench
