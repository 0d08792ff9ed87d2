#pragma once
// The pages that get the page API: a window's own views, and no other. The web-process extension
// (page_extension/) installs the page scripts in those pages only, told which they are by page id.

#include <webkit/webkit.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gobject_ref.h"
#include "shell/expected.h"

namespace shell::gtk {

class OwnPages {
 public:
  // Where the extension module lives: beside the executable in a build tree, under the install
  // libdir once installed. An error, naming the places looked in, when it is in neither: without
  // it no window would have a page API.
  static Expected<std::string> extension_folder();

  // Loads the extension from `folder` into every web process of `web`. Before any view exists.
  OwnPages(WebKitWebContext* web, std::string folder);

  class Entry;
  // `view`'s pages get the page API from now on, until the returned entry goes; before the
  // view's first load, so that its first document has it.
  std::unique_ptr<Entry> add(WebKitWebView* view, std::string page_api,
                             std::vector<std::string> scripts);

 private:
  struct Scripts {
    std::string page_api;
    std::vector<std::string> scripts;
  };
  GVariant* initialization_data() const;

  WebKitWebContext* web_;
  std::map<guint64, Scripts> pages_;
  SignalConnection initialize_;
};

class OwnPages::Entry {
 public:
  Entry(OwnPages& pages, guint64 id) : pages_(pages), id_(id) {}
  ~Entry() { pages_.pages_.erase(id_); }
  Entry(const Entry&) = delete;
  Entry& operator=(const Entry&) = delete;

 private:
  OwnPages& pages_;
  guint64 id_;
};

}  // namespace shell::gtk
