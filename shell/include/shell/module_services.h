#pragma once
// What the shell's core modules share with the backend's: the application's context, its open
// windows, the native resources that pages hold and the platform's process-wide services.

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "shell/context.h"
#include "shell/resources.h"
#include "shell/seam/platform.h"
#include "shell/seam/window.h"

namespace shell {

struct ModuleServices {
  const Context& context;
  Platform& platform;
  ResourceTable& resources;
  std::function<std::vector<Window>()> windows;  // the open ones, in the order they were made

  std::optional<Window> window(std::string_view label) const {
    for (Window& window : windows()) {
      if (window.label() == label) return window;
    }
    return std::nullopt;
  }
};

}  // namespace shell
