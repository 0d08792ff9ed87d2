#pragma once
// Bounds on how fast a page may make the desktop act: start openers, show notifications. A
// burst is let through up to a size, then starts are spaced out; and no more than so many run at
// once. What is over the bound is refused, not queued: a page that floods must not leave a backlog
// that plays out long after it has stopped.

#include <chrono>
#include <limits>
#include <memory>
#include <string>
#include <string_view>

#include "shell/expected.h"

namespace shell {

using BoundClock = std::chrono::steady_clock;

struct StartLimits {
  int at_once = std::numeric_limits<int>::max();  // running at the same time
  int in_a_row = 1;                               // started together before the spacing applies
  std::chrono::milliseconds spacing{0};           // then one more start per this span
};

// What the bound remembers between starts.
struct StartCount {
  int running = 0;
  // When the spacing has caught up with the starts so far (the "theoretical arrival time" of a
  // token bucket kept as one instant): a start is let through while it is no more than
  // in_a_row - 1 spacings ahead of now.
  BoundClock::time_point caught_up{};
};

enum class StartVerdict { start, too_many_at_once, too_many_in_a_row };

struct StartDecision {
  StartVerdict verdict;
  StartCount after;  // the count with this start in it, or unchanged when refused
};

StartDecision decide_start(const StartLimits& limits, const StartCount& count,
                           BoundClock::time_point now);

// The reason a refused start gives, for `what` ("openers", "notifications").
std::string start_refusal(StartVerdict verdict, const StartLimits& limits, std::string_view what);

// The bound of one kind of start, shared by everything that starts one. Main thread only.
class StartGate {
 public:
  // Held for as long as the started thing runs; the last copy's end frees its place.
  using Ticket = std::shared_ptr<void>;

  StartGate(StartLimits limits, std::string what);
  // A ticket when the start is within the bound, the reason otherwise.
  Expected<Ticket> admit(BoundClock::time_point now = BoundClock::now());

 private:
  struct State {
    StartLimits limits;
    std::string what;
    StartCount count;
  };
  std::shared_ptr<State> state_;
};

// The opener's bound: four running at once (one that stays in the foreground with the browser it
// started leaves room for the rest), ten in a row, then one a second. A person who clicks links
// never meets it; a script that opens hundreds of browser tabs does.
inline constexpr StartLimits kOpenerLimits{4, 10, std::chrono::milliseconds(1000)};

// Web notifications' bound: five in a row, then one every two seconds, however many are shown.
// A chat's burst of messages gets through; a page that posts in a loop does not bury the desktop.
// No bound on how many are shown at once: the desktop does not say when the user dismisses one.
inline constexpr StartLimits kNotificationLimits{std::numeric_limits<int>::max(), 5,
                                                 std::chrono::milliseconds(2000)};

}  // namespace shell
