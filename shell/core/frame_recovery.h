#pragma once
// When a window whose frame failed tries again by itself: 5, 10, 20 and 40 seconds after the
// failures in a row, then once a minute, and never more often than once a minute while the window
// is out of sight; at once when the desktop says the network is back. A failure that will not heal
// waits for the user. The owner keeps the clock and the timer; this only decides.

#include <chrono>
#include <optional>

#include "frame_load.h"

namespace shell {

// The wait before the next try after `failures` failed tries in a row (1 for the first).
std::chrono::seconds retry_delay(int failures, bool in_sight);

class FrameRecovery {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::seconds kOutOfSight{60};

  // The frame's document failed: when to try again, if ever.
  std::optional<Clock::time_point> failed(FrameFailure failure, Clock::time_point now,
                                          bool in_sight);
  // A try began. One the user asked for (Try Again) starts the backoff over.
  void tried(bool by_user, Clock::time_point now);
  // The document arrived: nothing more to recover from.
  void loaded();
  // The desktop says the network is back: when to try, if a failure that heals is showing.
  std::optional<Clock::time_point> network_back(Clock::time_point now, bool in_sight);

  bool failing() const { return failure_.has_value(); }

 private:
  std::optional<FrameFailure> failure_;
  int failures_ = 0;  // failed tries in a row since the user last asked
  std::optional<Clock::time_point> last_try_;
};

}  // namespace shell
