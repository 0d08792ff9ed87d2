#pragma once
// Which entries of a view's back-forward list belong to the document its page shows now. A step
// of the page's frame adds an entry under the page's own address, and so does a new load of the
// page at that address (after its web process died): the address cannot tell them apart. Each
// entry is marked with the document it was added under instead.

#include <webkit/webkit.h>

#include <vector>

#include "gobject_ref.h"

namespace shell::gtk {

class PageHistory {
 public:
  explicit PageHistory(WebKitWebView* view);
  PageHistory(const PageHistory&) = delete;
  PageHistory& operator=(const PageHistory&) = delete;

  // Whether going back (forward) by one stays in the current document: a step of its frames.
  bool back_stays() const;
  bool forward_stays() const;

 private:
  bool of_this_document(WebKitBackForwardListItem* item) const;

  WebKitBackForwardList* list_;
  gsize document_ = 1;
  std::vector<SignalConnection> connections_;
};

}  // namespace shell::gtk
