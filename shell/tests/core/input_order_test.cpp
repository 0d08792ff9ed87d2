/*
 * Checks two decisions about a page's input in tables of facts and expected results: decide_input
 * passes or holds an arriving event, and held_step then chooses whether held events wait, go on or
 * are given up.
 */
#include "shell/rules/input_order.h"

#include <gtest/gtest.h>

namespace shell {
namespace {

using namespace std::chrono_literals;

TEST(InputOrder, AButtonWaitsForTheKeysBeforeItAndEverythingWaitsBehindIt) {
  using E = InputEvent;
  using V = InputVerdict;
  // Kind matters while nothing is held: three unanswered keys hold a button but not a key or
  // motion. Once something is held, all three kinds are held behind it.
  const struct {
    const char* what;
    InputFacts facts;
    InputVerdict verdict;
  } cases[] = {
      {"a click with every key answered", {E::button, false, 0}, V::pass},
      {"a click with keys unanswered", {E::button, false, 3}, V::hold},
      {"a key with keys unanswered", {E::key, false, 3}, V::pass},
      {"motion with keys unanswered", {E::other, false, 3}, V::pass},
      {"a key behind a held click", {E::key, true, 0}, V::hold},
      {"a release behind its held press", {E::button, true, 0}, V::hold},
      {"motion behind a held press", {E::other, true, 2}, V::hold},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(decide_input(c.facts), c.verdict);
  }
}

TEST(InputOrder, HeldInputGoesOnOnceTheKeysAreAnsweredOrThePageFallsSilent) {
  using S = HeldStep;
  // The bound is inclusive and outranks the other facts: at kInputHoldBound the step is give_up, 1
  // ms sooner it is wait.
  const struct {
    const char* what;
    HeldFacts facts;
    HeldStep step;
  } cases[] = {
      {"keys unanswered", {2, false, 10ms}, S::wait},
      {"every key answered", {0, false, 10ms}, S::replay_next},
      {"a held key put back, not yet at the view", {0, true, 10ms}, S::wait},
      {"a page that has answered nothing for the bound", {2, false, kInputHoldBound}, S::give_up},
      {"a key that never reaches the view", {0, true, 600ms}, S::give_up},
      {"just within the bound", {1, false, kInputHoldBound - 1ms}, S::wait},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(held_step(c.facts), c.step);
  }
}

}  // namespace
}  // namespace shell
