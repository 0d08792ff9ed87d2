/*
 * Holds scripts back until the first document_committed, then runs them in the order they came;
 * later ones run at once.
 */
#include "shell/seam/view.h"

#include <utility>

namespace shell {

void ViewBackend::evaluate_script(std::string script) {
  if (!committed_) {
    held_scripts_.push_back(std::move(script));
    return;
  }
  evaluate_script_impl(script);
}

void ViewBackend::document_committed() {
  if (committed_) return;
  committed_ = true;
  for (const auto& script : std::exchange(held_scripts_, {})) evaluate_script_impl(script);
}

}  // namespace shell
