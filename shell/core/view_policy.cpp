/*
 * Chooses who answers a policy question from the view's role, the kind of navigation and the
 * response. Whatever no rule claims falls to the engine.
 */
#include "shell/rules/view_policy.h"

namespace shell {

namespace {

bool opens_another_window(NavigationKind kind) {
  return kind == NavigationKind::blank_target || kind == NavigationKind::link_new_tab;
}

}  // namespace

PolicyStep policy_step(const PolicyFacts& facts) {
  const bool popup = facts.view == ViewRole::popup;
  const bool sign_in = facts.view == ViewRole::sign_in;
  const bool held = facts.view == ViewRole::held;
  switch (facts.question) {
    case PolicyQuestion::navigation_action:
      // Sign-in and held views put every navigation to the rules, whereas a popup does so only for
      // those that open another window.
      if (sign_in || held) return PolicyStep::navigation;
      if (popup && !opens_another_window(facts.kind)) return PolicyStep::engine;
      return PolicyStep::navigation;
    case PolicyQuestion::new_window_action:
      return opens_another_window(facts.kind) ? PolicyStep::navigation : PolicyStep::engine;
    case PolicyQuestion::response:
      if (sign_in)
        return facts.response.main_resource ? PolicyStep::navigation : PolicyStep::engine;
      if (popup || held) return PolicyStep::engine;
      // Asked before main_resource, so a main resource that turns into a download is treated as
      // one. Sign-in, popup and held views have returned by now.
      if (response_becomes_download(facts.response)) return PolicyStep::download;
      return facts.response.main_resource ? PolicyStep::navigation : PolicyStep::engine;
    case PolicyQuestion::other:
      break;
  }
  return PolicyStep::engine;
}

}  // namespace shell
