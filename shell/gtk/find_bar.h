#pragma once
// Find in page: a small bar over the top right of the view, on WebKit's find controller. The
// search follows the text as it is typed, Enter goes to the next match, Shift+Enter to the one
// before, and Escape closes the bar and gives the keyboard back to the page.

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <vector>

#include "gobject_ref.h"

namespace shell::gtk {

class FindBar {
 public:
  // The bar is an overlay child of `overlay`, whose main child is `view`.
  FindBar(GtkOverlay* overlay, WebKitWebView* view);
  FindBar(const FindBar&) = delete;
  FindBar& operator=(const FindBar&) = delete;

  void open();
  void close();

 private:
  void search();
  void show_count(guint matches);

  WebKitWebView* view_;
  WebKitFindController* finder_;  // the view's
  GtkWidget* bar_;                // owned by the overlay
  GtkWidget* entry_;
  GtkWidget* count_;
  std::vector<SignalConnection> connections_;
};

}  // namespace shell::gtk
