// The bound on starts: a burst up to its size, then spaced out; so many at once; and a gate whose
// tickets give their place back when the started thing ends.

#include "shell/start_bound.h"

#include <gtest/gtest.h>

#include <vector>

namespace shell {
namespace {

using namespace std::chrono_literals;
using V = StartVerdict;

struct Step {
  std::chrono::milliseconds at;  // from the first start
  int ends = 0;                  // starts that end just before this one
  V verdict;
};

struct BoundCase {
  const char* what;
  // In order: how many may run at once, the size of the burst, and the spacing after it. With
  // {100, 3, 1000ms}, three starts pass at 0 ms, one at 999 ms is refused, and one at 1000 ms
  // passes because a single place has come back.
  StartLimits limits;
  std::vector<Step> steps;
};

TEST(StartBound, LetsABurstThroughThenOneStartPerSpacingAndNoMoreThanSoManyAtOnce) {
  const BoundCase cases[] = {
      {"a burst of three, then one a second",
       {100, 3, 1000ms},
       {{0ms, 0, V::start},
        {0ms, 0, V::start},
        {0ms, 0, V::start},
        {0ms, 0, V::too_many_in_a_row},
        {999ms, 0, V::too_many_in_a_row},
        {1000ms, 0, V::start},
        {1000ms, 0, V::too_many_in_a_row},
        {2000ms, 0, V::start}}},
      {"a pause lets the burst build up again, never beyond its size",
       {100, 2, 1000ms},
       {{0ms, 0, V::start},
        {0ms, 0, V::start},
        {10000ms, 0, V::start},
        {10000ms, 0, V::start},
        {10000ms, 0, V::too_many_in_a_row}}},
      {"starts spaced out by the spacing never meet the bound",
       {100, 1, 500ms},
       {{0ms, 0, V::start},
        {500ms, 0, V::start},
        {1000ms, 0, V::start},
        {1499ms, 0, V::too_many_in_a_row}}},
      {"at most two at once; an end frees a place",
       {2, 10, 0ms},
       {{0ms, 0, V::start},
        {0ms, 0, V::start},
        {0ms, 0, V::too_many_at_once},
        {0ms, 1, V::start},
        {0ms, 0, V::too_many_at_once}}},
      {"a start refused for being at once takes no place in the row",
       {1, 2, 1000ms},
       {{0ms, 0, V::start},
        {0ms, 0, V::too_many_at_once},
        {0ms, 0, V::too_many_at_once},
        {0ms, 1, V::start},
        {0ms, 1, V::too_many_in_a_row}}},
  };
  // One origin serves all the cases, as just the distances between steps matter.
  const BoundClock::time_point origin = BoundClock::now();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    StartCount count;
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      SCOPED_TRACE("step " + std::to_string(i));
      const Step& step = c.steps[i];
      // Ends are taken off before the decision, so a place freed at the same instant can be used
      // by this start.
      count.running -= step.ends;
      const StartDecision decision = decide_start(c.limits, count, origin + step.at);
      EXPECT_EQ(decision.verdict, step.verdict);
      if (decision.verdict != V::start) {
        // A refusal must change neither the running count nor the place in the row; otherwise
        // repeated attempts would push the next permitted start further away.
        EXPECT_EQ(decision.after.running, count.running);
        EXPECT_EQ(decision.after.caught_up, count.caught_up);
      }
      // decide_start is given the state and hands back the next one; the loop carries it over to
      // the following step.
      count = decision.after;
    }
  }
}

TEST(StartBound, ARefusalSaysTheBound) {
  const StartLimits limits{4, 10, 1000ms};
  EXPECT_EQ(start_refusal(V::too_many_at_once, limits, "openers"),
            "too many openers at once: at most 4");
  EXPECT_EQ(start_refusal(V::too_many_in_a_row, limits, "openers"),
            "too many openers in a row: at most 10, then one every 1000 ms");
}

TEST(StartBound, AGateTicketHoldsItsPlaceUntilItsLastCopyGoes) {
  // One place, and a row of 100 with no spacing, so that a refusal here can come from the at-once
  // bound alone.
  StartGate gate({1, 100, 0ms}, "openers");
  const auto now = BoundClock::now();
  auto ticket = gate.admit(now);
  ASSERT_TRUE(ticket);
  auto copy = ticket.value();
  EXPECT_EQ(gate.admit(now).error().text, "too many openers at once: at most 1");
  // Storing an error destroys the ticket this result held, which leaves the copy as the last
  // holder.
  ticket = Error{"dropped"};
  EXPECT_FALSE(gate.admit(now)) << "a copy still holds the place";
  copy.reset();
  EXPECT_TRUE(gate.admit(now));
}

}  // namespace
}  // namespace shell
