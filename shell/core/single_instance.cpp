/*
 * Maps a session bus to a unique instance and an earlier activation to a reopen.
 */
#include "shell/rules/single_instance.h"

namespace shell {

InstanceMode instance_mode(bool has_session_bus) {
  return has_session_bus ? InstanceMode::unique : InstanceMode::independent;
}

Activation activation(bool activated_before) {
  return activated_before ? Activation::reopen : Activation::ready;
}

}  // namespace shell
