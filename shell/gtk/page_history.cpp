#include "page_history.h"

namespace shell::gtk {

namespace {

GQuark document_mark() {
  static const GQuark quark = g_quark_from_static_string("shell-page-document");
  return quark;
}

void mark(WebKitBackForwardListItem* item, gsize document) {
  if (item) g_object_set_qdata(G_OBJECT(item), document_mark(), GSIZE_TO_POINTER(document));
}

}  // namespace

PageHistory::PageHistory(WebKitWebView* view) : list_(webkit_web_view_get_back_forward_list(view)) {
  mark(webkit_back_forward_list_get_current_item(list_), document_);
  // WebKit adds a new document's entry before it says the load has committed (as measured): an
  // entry added while the page's load was on its way is marked again as the commit makes it
  // current. A load of the page's own address again reuses the current entry, which is marked
  // likewise.
  connections_.push_back(connect(
      list_, "changed",
      +[](WebKitBackForwardList*, WebKitBackForwardListItem* added, gpointer, gpointer self) {
        auto* history = static_cast<PageHistory*>(self);
        mark(added, history->document_);
      },
      this));
  connections_.push_back(connect(
      view, "load-changed",
      +[](WebKitWebView*, WebKitLoadEvent event, gpointer self) {
        if (event != WEBKIT_LOAD_COMMITTED) return;
        auto* history = static_cast<PageHistory*>(self);
        history->document_ += 1;
        mark(webkit_back_forward_list_get_current_item(history->list_), history->document_);
      },
      this));
}

bool PageHistory::of_this_document(WebKitBackForwardListItem* item) const {
  return item && GPOINTER_TO_SIZE(g_object_get_qdata(G_OBJECT(item), document_mark())) == document_;
}

bool PageHistory::back_stays() const {
  return of_this_document(webkit_back_forward_list_get_back_item(list_));
}

bool PageHistory::forward_stays() const {
  return of_this_document(webkit_back_forward_list_get_forward_item(list_));
}

}  // namespace shell::gtk
