/*
 * Limits how many things run at once and how fast they start. decide_start is a pure function that
 * returns the next count, and StartGate stores that count only when the verdict is start. Its
 * tickets share the state and lower running when they end.
 */
#include "shell/start_bound.h"

#include <algorithm>

namespace shell {

StartDecision decide_start(const StartLimits& limits, const StartCount& count,
                           BoundClock::time_point now) {
  if (count.running >= limits.at_once) return {StartVerdict::too_many_at_once, count};
  // With spacing 100 ms and in_a_row 3 the allowance is 200 ms. Three starts at time 0 move
  // caught_up to 300; a fourth is refused until time 100, as 300 - 200 must not exceed now.
  const auto allowance = limits.spacing * std::max(limits.in_a_row - 1, 0);
  if (count.caught_up - allowance > now) return {StartVerdict::too_many_in_a_row, count};
  StartCount after = count;
  after.running += 1;
  // Taking the later of the two keeps a long idle time from saving up extra starts.
  after.caught_up = std::max(count.caught_up, now) + limits.spacing;
  return {StartVerdict::start, after};
}

std::string start_refusal(StartVerdict verdict, const StartLimits& limits, std::string_view what) {
  switch (verdict) {
    case StartVerdict::too_many_at_once:
      return "too many " + std::string(what) + " at once: at most " +
             std::to_string(limits.at_once);
    case StartVerdict::too_many_in_a_row:
      return "too many " + std::string(what) + " in a row: at most " +
             std::to_string(limits.in_a_row) + ", then one every " +
             std::to_string(limits.spacing.count()) + " ms";
    case StartVerdict::start:
      break;
  }
  return {};
}

StartGate::StartGate(StartLimits limits, std::string what)
    : state_(std::make_shared<State>(State{limits, std::move(what), {}})) {}

Expected<StartGate::Ticket> StartGate::admit(BoundClock::time_point now) {
  const StartDecision decision = decide_start(state_->limits, state_->count, now);
  if (decision.verdict != StartVerdict::start) {
    return Error{start_refusal(decision.verdict, state_->limits, state_->what)};
  }
  // Ending a ticket lowers running but leaves caught_up, so even a brief start uses up its place
  // in the row.
  state_->count = decision.after;
  // The ticket keeps the state alive, so that an opener that outlives its gate ends cleanly.
  return Ticket(static_cast<void*>(nullptr),
                [state = state_](void*) { state->count.running -= 1; });
}

}  // namespace shell
