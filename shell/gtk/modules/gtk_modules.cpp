/*
 * Lists the core modules built on GTK and finds the native window behind a handle, null once it is
 * gone.
 */
#include "gtk_modules.h"

#include "native_window.h"

namespace shell::gtk {

std::vector<Plugin> gtk_core_modules(ModuleServices& services) {
  std::vector<Plugin> out;
  out.push_back(window_module(services));
  out.push_back(webview_module(services));
  out.push_back(image_module(services));
  return out;
}

std::shared_ptr<NativeWindow> native_of(const Window& window) {
  return std::dynamic_pointer_cast<NativeWindow>(window.lock());
}

}  // namespace shell::gtk
