#pragma once
// The documents of the window page's own frames (the frames of its top-level document, not the
// frames inside them), reported as each begins, with its address. WebKit tells the embedder
// nothing of which frame a navigation or a response is for, so a script of a world of its own
// reports from inside each such frame, on a channel of that world: the frame's own scripts can
// neither reach the channel nor change what that world's script reads of its location. WebKit
// runs the script in the window's popups as well; it reports only under a top-level page that has
// no opener, which the window's own page never has and a popup's page has until it drops it.

#include <webkit/webkit.h>

#include <functional>
#include <string>

#include "gobject_ref.h"

namespace shell::gtk {

class FrameDocuments {
 public:
  using Sink = std::function<void(const std::string& url)>;
  // `content` is the window view's; it must outlive this.
  FrameDocuments(WebKitUserContentManager* content, Sink sink);
  ~FrameDocuments();
  FrameDocuments(const FrameDocuments&) = delete;
  FrameDocuments& operator=(const FrameDocuments&) = delete;

 private:
  WebKitUserContentManager* content_;
  Sink sink_;
  WebKitUserScript* script_ = nullptr;
  SignalConnection received_;
};

}  // namespace shell::gtk
