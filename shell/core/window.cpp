/*
 * Reads the label through a weakly held backend; empty once that is gone.
 */
#include "shell/seam/window.h"

namespace shell {

std::string Window::label() const {
  auto backend = backend_.lock();
  return backend ? backend->label() : std::string();
}

}  // namespace shell
