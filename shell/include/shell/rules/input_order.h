#pragma once
// The order of the user's input: a click never reaches the page before the keys typed ahead of it.
// The web view hands key events to its web process one at a time, each once the last was answered,
// and pointer events on a queue of their own, so a click made while keys still wait would overtake
// them (a form saved with half its text). The backend counts the key events it hands the view and
// the page's word that each was dispatched, and holds a button's press or release, and whatever
// comes after it, while some are unanswered.

#include <chrono>

namespace shell {

enum class InputEvent {
  key,     // a key's press or release
  button,  // a pointer button's press or release
  other,   // motion, a scroll: queues behind what is held, holds nothing itself
};

struct InputFacts {
  InputEvent event = InputEvent::other;
  bool holding = false;     // earlier input is held
  int unanswered_keys = 0;  // handed to the view, not yet seen dispatched by the page
};

enum class InputVerdict {
  pass,  // goes on as it came
  hold,  // kept, in order behind what is held, until the keys before it are answered
};

InputVerdict decide_input(const InputFacts& facts);

// How long input is held while the page answers no key: a web process that has hung, or keys the
// page never sees (dropped before any document had them), must not swallow the user's clicks. A
// slow page that still answers keeps it: on a busy machine it can be seconds behind the keyboard.
inline constexpr std::chrono::milliseconds kInputHoldBound{500};

struct HeldFacts {
  int unanswered_keys = 0;
  bool key_on_its_way = false;  // a held key was put back, and has not reached the view yet
  // Since the page last answered a key, or since the oldest held event was kept if later.
  std::chrono::milliseconds silent_for{0};
};

enum class HeldStep {
  wait,         // the keys before the oldest held event are not all answered yet
  replay_next,  // the oldest held event goes on
  give_up,      // silent past the bound: all that is held goes on, in order, the count anew
};

HeldStep held_step(const HeldFacts& facts);

}  // namespace shell
