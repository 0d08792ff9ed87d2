#pragma once
// Zoom of a window's web view: Ctrl+Plus, Ctrl+Minus, Ctrl+0 and Ctrl with the scroll wheel,
// in the core's steps, remembered across runs and windows; only for a window whose settings turn
// zoom_hotkeys on.

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <memory>

#include "gobject_ref.h"
#include "owned_actions.h"
#include "remembered_file.h"
#include "shell/rules/zoom_steps.h"

namespace shell::gtk {

// The zoom actions and the wheel of one window, held by that window: neither reaches this once
// it has gone.
class WindowZoom {
 public:
  WindowZoom(GtkWindow* window, WebKitWebView* view, RememberedFile& file, double level);
  WindowZoom(const WindowZoom&) = delete;
  WindowZoom& operator=(const WindowZoom&) = delete;

 private:
  void press(ZoomKey key);

  WebKitWebView* view_;  // outlives this: the window owns both and drops this first
  RememberedFile& file_;
  OwnedActions actions_;
  SignalConnection wheel_;
};

// With `zoom_hotkeys`, sets the remembered level on `view` and adds the window's zoom actions
// with their keys; without, does nothing and returns none. The file must outlive the window.
std::unique_ptr<WindowZoom> enable_zoom(GtkApplication* application, GtkWindow* window,
                                        WebKitWebView* view, RememberedFile& file,
                                        bool zoom_hotkeys);

}  // namespace shell::gtk
