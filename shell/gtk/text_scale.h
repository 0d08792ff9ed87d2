#pragma once
// The desktop's text scale in one web view: the page keeps the window's CSS size and its text
// grows (shell/backend/text_scale.h), now and whenever the desktop changes the scale.

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include "gobject_ref.h"

namespace shell::gtk {

class TextScale {
 public:
  // `view` outlives this: its window owns both and drops this first.
  TextScale(WebKitWebView* view, bool zoom_hotkeys);
  TextScale(const TextScale&) = delete;
  TextScale& operator=(const TextScale&) = delete;

 private:
  void apply();

  WebKitWebView* view_;
  bool zoom_hotkeys_;
  SignalConnection dpi_changed_;
};

}  // namespace shell::gtk
