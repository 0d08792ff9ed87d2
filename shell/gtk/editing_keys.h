#pragma once
// Undo and redo in the page's editable fields, in every window that shows a page (the main
// window, popups, the sign-in window). The web view has the editing commands but binds no keys to
// them; Ctrl+Z, Ctrl+Shift+Z and Ctrl+Y that the page left alone run them.

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include "gobject_ref.h"

namespace shell::gtk {

class EditingKeys {
 public:
  EditingKeys(GtkWindow* window, WebKitWebView* view);
  EditingKeys(const EditingKeys&) = delete;
  EditingKeys& operator=(const EditingKeys&) = delete;

 private:
  WebKitWebView* view_;
  SignalConnection pressed_;
};

}  // namespace shell::gtk
