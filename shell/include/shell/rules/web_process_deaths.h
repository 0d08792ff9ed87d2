#pragma once
// What a window does when its web process dies (a crash, the out-of-memory killer, or ended by
// us because it stopped answering): load its content again, unless it keeps dying.

#include <chrono>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

namespace shell {

// A web process that has not answered for this long is ended, and counts as a death.
inline constexpr std::chrono::seconds kUnresponsiveLimit{15};

// What the watch of a web process's answers does when the web view says whether it answers, or
// when kUnresponsiveLimit has passed since it stopped.
struct HangFacts {
  bool responsive = true;
  bool timing = false;        // the limit is being timed
  bool limit_passed = false;  // this is the end of the timing
};

enum class HangStep {
  nothing,
  start_timing,
  stop_timing,
  end_process,  // still no answer after the limit: ended, so that it counts as a death
};

HangStep hang_step(const HangFacts& facts);

enum class WebProcessVerdict { reload, give_up };

// Three deaths within a minute stop the reloads: a page that kills its process every time would
// otherwise take the machine with it in a loop.
class WebProcessDeaths {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr int kLimit = 3;
  static constexpr std::chrono::minutes kSpan{1};

  WebProcessVerdict record(Clock::time_point now);

 private:
  std::deque<Clock::time_point> recent_;
};

// The URL a window loads after its web process died: its content, or its content with the query
// `gave_up_query` once the deaths say give up (the page then shows its failure screen).
std::function<std::string()> web_process_recovery(std::string content_url,
                                                  std::string gave_up_query);

// `url` with `query` added to its query.
std::string with_query(std::string_view url, std::string_view query);

// Whether `query` is one of the items of `url`'s query.
bool has_query(std::string_view url, std::string_view query);

}  // namespace shell
