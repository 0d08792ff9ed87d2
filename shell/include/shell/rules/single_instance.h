#pragma once
// One instance per session: a second start hands over to the first and ends.

namespace shell {

enum class InstanceMode {
  unique,       // the first start owns the name on the session bus; later ones hand over to it
  independent,  // no session bus, no one to hand over to: each start runs on its own
};

InstanceMode instance_mode(bool has_session_bus);

enum class Activation {
  ready,   // the first activation: the loop's first event
  reopen,  // a later one: a second start of the program, handed over through the session bus
};

Activation activation(bool activated_before);

}  // namespace shell
