#pragma once
// The core modules that need GTK: window, webview and image.

#include <memory>
#include <vector>

#include "shell/module_services.h"
#include "shell/plugin.h"

namespace shell::gtk {

class NativeWindow;

std::vector<Plugin> gtk_core_modules(ModuleServices& services);

Plugin window_module(ModuleServices& services);
Plugin webview_module(ModuleServices& services);
Plugin image_module(ModuleServices& services);

// The GTK window behind a handle, while it exists.
std::shared_ptr<NativeWindow> native_of(const Window& window);

}  // namespace shell::gtk
