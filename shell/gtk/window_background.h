#pragma once
// A window's own background colour, shown before its web view has drawn anything: a style
// provider that reaches that window alone (a CSS class no other window has) and is taken off the
// display when the window goes.

#include <gtk/gtk.h>

#include "gobject_ref.h"
#include "shell/window_settings.h"

namespace shell::gtk {

class WindowBackground {
 public:
  WindowBackground(GtkWindow* window, const Rgba& color);
  ~WindowBackground();
  WindowBackground(const WindowBackground&) = delete;
  WindowBackground& operator=(const WindowBackground&) = delete;

 private:
  Ref<GdkDisplay> display_;
  Ref<GtkCssProvider> css_;
};

}  // namespace shell::gtk
