/*
 * Chooses how the first window appears and whether a start may raise windows, both depending on
 * whether it was a login start.
 */
#include "shell/rules/quiet_start.h"

#include "shell/deep_link.h"

namespace shell {

FirstShow decide_first_show(const StartFacts& facts) {
  if (!facts.at_login) return FirstShow::as_set;
  return facts.tray_host ? FirstShow::hidden : FirstShow::minimized;
}

bool raises_windows(std::span<const std::string> arguments) {
  return !started_at_login(arguments);
}

}  // namespace shell
