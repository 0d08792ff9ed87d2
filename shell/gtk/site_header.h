#pragma once
// The header of a window that shows a page the program did not write (a popup, the sign-in
// window): the page's site and whether the connection to it is secure, with the page's title
// beside them, and the window's own title led by the site. Kept up to date as the page commits,
// is redirected and changes its address within the document; the web view's page cannot draw
// over it, as it sits outside the view.

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <string>
#include <vector>

#include "gobject_ref.h"

namespace shell::gtk {

class SiteHeader {
 public:
  // Sets `window`'s title bar; `view` and `window` must outlive this.
  SiteHeader(GtkWindow* window, WebKitWebView* view);
  ~SiteHeader() = default;
  SiteHeader(const SiteHeader&) = delete;
  SiteHeader& operator=(const SiteHeader&) = delete;

  // A navigation to `url` was refused: said under the site until the next page commits.
  void refused(const std::string& url);

 private:
  void load_changed(WebKitLoadEvent event);
  void take_uri();
  void show_page();
  void show_title();

  GtkWindow* window_;
  WebKitWebView* view_;
  // Held: the view may still change its page after its window has been destroyed.
  Ref<GtkImage> lock_;
  Ref<GtkLabel> site_, connection_, page_title_, notice_;
  std::string committed_uri_;
  std::string site_line_;  // the site as the window title leads with it
  // Between a load's start and its commit the view's URI is the one it is going to, while the
  // old page still shows: the header keeps naming the old one.
  bool provisional_ = false;
  std::vector<SignalConnection> connections_;
};

}  // namespace shell::gtk
