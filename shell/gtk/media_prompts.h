#pragma once
// Camera, microphone and screen sharing for one window: a request speaks for the remote
// application's origin (see media_origin), is answered from what the user said before, or asks
// the user in a small modal dialog over the window, one request at a time.

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <deque>
#include <string>
#include <vector>

#include "gobject_ref.h"
#include "remembered_file.h"
#include "shell/backend/media_request.h"
#include "shell/context.h"

namespace shell::gtk {

class MediaPrompts {
 public:
  // All three must outlive this.
  MediaPrompts(GtkWindow* window, WebKitWebView* view, RememberedFile& remembered,
               const Context& context);
  // What is still waiting is refused, and the dialog goes with the window.
  ~MediaPrompts();
  MediaPrompts(const MediaPrompts&) = delete;
  MediaPrompts& operator=(const MediaPrompts&) = delete;

 private:
  struct Waiting {
    Ref<WebKitPermissionRequest> request;
    std::string origin;
    MediaRequest media;
  };

  bool on_request(WebKitPermissionRequest* request);
  void ask_next();
  void answer(MediaAnswer answer);  // how the dialog on screen ended
  void close_dialog();

  GtkWindow* window_;
  WebKitWebView* view_;
  RememberedFile& remembered_;
  const Context& context_;
  std::deque<Waiting> waiting_;  // the front one is on screen while the dialog is
  Ref<GtkWindow> dialog_;
  std::vector<SignalConnection> dialog_signals_;
  SignalConnection request_;
};

}  // namespace shell::gtk
