#include "shell/rules/input_order.h"

namespace shell {

InputVerdict decide_input(const InputFacts& f) {
  // Once anything is held, everything the user does queues behind it: a key let past a held click
  // would overtake it in turn, and a release let past its held press would end a click that the
  // page has not begun.
  if (f.holding) return InputVerdict::hold;
  return f.event == InputEvent::button && f.unanswered_keys > 0 ? InputVerdict::hold
                                                                : InputVerdict::pass;
}

HeldStep held_step(const HeldFacts& f) {
  if (f.silent_for >= kInputHoldBound) return HeldStep::give_up;
  if (f.key_on_its_way || f.unanswered_keys > 0) return HeldStep::wait;
  return HeldStep::replay_next;
}

}  // namespace shell
