#pragma once
// Zoom of a window's web view: Ctrl+Plus, Ctrl+Minus, Ctrl+0 and Ctrl with the scroll wheel,
// in the core's steps, remembered across runs.

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include "remembered_file.h"

namespace shell::gtk {

// Sets the remembered level on `view` and adds the window's zoom actions with their keys. The
// file must outlive the window.
void enable_zoom(GtkApplication* application, GtkWindow* window, WebKitWebView* view,
                 RememberedFile& file);

}  // namespace shell::gtk
