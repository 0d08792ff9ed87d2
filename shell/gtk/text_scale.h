#pragma once
// The desktop's text scale in a window (shell/rules/text_scale.h), now and whenever the desktop
// changes it: window main grows by it and zooms its page by it; popups and the sign-in window
// keep their size and zoom their text.

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include "gobject_ref.h"
#include "shell/rules/text_scale.h"

namespace shell::gtk {

// A window that grows by the scale, capped by its monitor's work area; one that the user cannot
// resize keeps the size it gets. `window` and `view` outlive this: the window owns both and drops
// this first.
class WindowScale {
 public:
  WindowScale(GtkWindow* window, WebKitWebView* view, LogicalSize base, bool zoom_hotkeys);
  WindowScale(const WindowScale&) = delete;
  WindowScale& operator=(const WindowScale&) = delete;

 private:
  void apply();

  GtkWindow* window_;
  WebKitWebView* view_;
  LogicalSize base_;
  bool zoom_hotkeys_;
  SignalConnection dpi_changed_;
  SignalConnection realized_;
};

// A window that keeps its size and zooms its page's text alone. `view` outlives this.
class TextScale {
 public:
  TextScale(WebKitWebView* view, bool zoom_hotkeys);
  TextScale(const TextScale&) = delete;
  TextScale& operator=(const TextScale&) = delete;

 private:
  void apply();

  WebKitWebView* view_;
  bool zoom_hotkeys_;
  SignalConnection dpi_changed_;
};

// The factor by which `view` draws its page's CSS pixels larger than logical ones: its zoom level
// and the desktop's scale, which WebKit folds into it; 1 for a view that zooms its text alone.
double page_zoom(WebKitWebView* view);

// A copy of `view`'s settings for a view that zooms its text alone: whether zoom is text only is
// one of the settings, and the view it was copied from zooms its whole page.
Ref<WebKitSettings> text_zoom_settings(WebKitWebView* view);

}  // namespace shell::gtk
