/*
 * Counts failed tries in a row and turns them into the time of the next one; failed() raises the
 * count, and loaded() or a user's try() clears it.
 */
#include "frame_recovery.h"

#include <algorithm>

namespace shell {

std::chrono::seconds retry_delay(int failures, bool in_sight) {
  using std::chrono::seconds;
  const int step = std::clamp(failures, 1, 5) - 1;
  const seconds delay = step < 4 ? seconds(5 << step) : seconds(60);
  return in_sight ? delay : std::max(delay, FrameRecovery::kOutOfSight);
}

std::optional<FrameRecovery::Clock::time_point> FrameRecovery::failed(FrameFailure failure,
                                                                      Clock::time_point now,
                                                                      bool in_sight) {
  failure_ = failure;
  ++failures_;
  if (!heals_by_itself(failure)) return std::nullopt;
  return now + retry_delay(failures_, in_sight);
}

void FrameRecovery::tried(bool by_user, Clock::time_point now) {
  // Automatic tries keep the count, which is what lets the delay grow.
  if (by_user) failures_ = 0;
  failure_.reset();
  last_try_ = now;
}

void FrameRecovery::loaded() {
  failure_.reset();
  failures_ = 0;
}

std::optional<FrameRecovery::Clock::time_point> FrameRecovery::network_back(Clock::time_point now,
                                                                            bool in_sight) {
  if (!failure_ || !heals_by_itself(*failure_)) return std::nullopt;
  if (in_sight || !last_try_) return now;
  // Out of sight with the last try 20 seconds ago, the next is due in 40; after 60 or more it is
  // due now.
  return std::max(now, *last_try_ + kOutOfSight);
}

}  // namespace shell
