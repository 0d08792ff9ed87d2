#pragma once
// Camera, microphone and screen sharing for one window: a request speaks for the frame that asks
// (see media_asker) in a window's own view, whose frames say so through the web-process extension,
// or for the remote application's origin in another (see media_origin); it is answered from what
// the user said before for that origin, or asks the user in a small modal dialog over the window,
// one request at a time.

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "gobject_ref.h"
#include "remembered_file.h"
#include "shell/context.h"
#include "shell/rules/media_request.h"

namespace shell::gtk {

class MediaPrompts {
 public:
  // All four must outlive this. `own_page`: the view's frames say who asks.
  MediaPrompts(GtkWindow* window, WebKitWebView* view, RememberedFile& remembered,
               const Context& context, bool own_page);
  // What is still waiting is refused, and the dialog goes with the window.
  ~MediaPrompts();
  MediaPrompts(const MediaPrompts&) = delete;
  MediaPrompts& operator=(const MediaPrompts&) = delete;

  // The application's frame started another document: its frames' requests went with it.
  void frame_left() { asking_.clear(); }

 private:
  struct Waiting {
    Ref<WebKitPermissionRequest> request;
    std::string origin;
    bool embedded = false;
    MediaRequest media;
  };

  bool on_request(WebKitPermissionRequest* request);
  bool on_message(WebKitUserMessage* message);
  std::optional<MediaAsker> asker() const;
  void ask_next();
  void answer(MediaAnswer answer);  // how the dialog on screen ended
  void close_dialog();

  GtkWindow* window_;
  WebKitWebView* view_;
  RememberedFile& remembered_;
  const Context& context_;
  bool own_page_;
  std::vector<std::string> asking_;  // one origin per frame request under way
  std::deque<Waiting> waiting_;      // the front one is on screen while the dialog is
  Ref<GtkWindow> dialog_;
  std::vector<SignalConnection> dialog_signals_;
  SignalConnection request_;
  SignalConnection words_;
};

}  // namespace shell::gtk
