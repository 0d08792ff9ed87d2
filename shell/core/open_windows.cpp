/*
 * Counts open windows against a limit: take() adds one, and the slot it returns gives it back when
 * destroyed or overwritten.
 */
#include "shell/rules/open_windows.h"

#include <utility>

namespace shell {

// The source must end up empty, or its destructor would give the same place back twice.
OpenWindows::Slot::Slot(Slot&& other) noexcept : open_(std::move(other.open_)) {}

OpenWindows::Slot& OpenWindows::Slot::operator=(Slot&& other) noexcept {
  if (this != &other) {
    if (open_) --*open_;
    open_ = std::move(other.open_);
  }
  return *this;
}

OpenWindows::Slot::~Slot() {
  if (open_) --*open_;
}

std::optional<OpenWindows::Slot> OpenWindows::take() {
  if (*open_ >= kLimit) return std::nullopt;
  ++*open_;
  return Slot(open_);
}

}  // namespace shell
