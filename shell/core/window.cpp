#include "shell/window.h"

#include <utility>

namespace shell {

void WindowBackend::evaluate_script(std::string script) {
  if (!committed_) {
    held_scripts_.push_back(std::move(script));
    return;
  }
  evaluate_script_impl(script);
}

void WindowBackend::document_committed() {
  if (committed_) return;
  committed_ = true;
  for (const auto& script : std::exchange(held_scripts_, {})) evaluate_script_impl(script);
}

std::string Window::label() const {
  auto backend = backend_.lock();
  return backend ? backend->label() : std::string();
}

}  // namespace shell
