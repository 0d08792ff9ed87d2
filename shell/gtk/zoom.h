#pragma once
// Zoom of a window's web view: Ctrl+Plus, Ctrl+Minus, Ctrl+0 and Ctrl with the scroll wheel,
// in the core's steps, remembered across runs and windows; only for a window whose settings turn
// zoom_hotkeys on.

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include "remembered_file.h"

namespace shell::gtk {

// With `zoom_hotkeys`, sets the remembered level on `view` and adds the window's zoom actions
// with their keys; without, does nothing. The file must outlive the window.
void enable_zoom(GtkApplication* application, GtkWindow* window, WebKitWebView* view,
                 RememberedFile& file, bool zoom_hotkeys);

}  // namespace shell::gtk
