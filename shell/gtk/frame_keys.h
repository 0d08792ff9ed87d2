#pragma once
// Back, Forward, Reload, Find and Print for the document that a window's page frames
// (shell/rules/frame_commands.h). The keys are heard after the page: in the bubble phase on
// the window, which WebKit reaches only with a key whose default the page did not prevent (as
// for the editing keys). So the application, and any frame inside it, keeps a key it takes, and
// no page script can make one up. Alt+Left and Alt+Right, which the web view never gives back,
// and the mouse's back and forward buttons are taken on the way in.
//
// What the page shows, and what only the page can do to its frame, is asked of the page itself,
// through `window.shellFrame` in its main world: `screen()` answers "frame", "loading" or
// "failed"; `reload()`, `tryAgain()` and `print()` act on its frame. A page without it frames
// nothing these act on.

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <memory>
#include <string>
#include <vector>

#include "find_bar.h"
#include "gobject_ref.h"
#include "page_history.h"
#include "shell/rules/frame_commands.h"

namespace shell::gtk {

class FrameKeys {
 public:
  FrameKeys(GtkWindow* window, GtkOverlay* overlay, WebKitWebView* view);
  FrameKeys(const FrameKeys&) = delete;
  FrameKeys& operator=(const FrameKeys&) = delete;
  ~FrameKeys();

  // A press or release of the mouse's back or forward button: true, and it goes no further (the
  // press is carried out). False for any other event.
  bool button(GdkEvent* event);

 private:
  // A key of the window's, in the phase that `kFirst` names (capture, or bubble).
  template <bool kFirst>
  static gboolean on_key(GtkEventControllerKey*, guint keyval, guint, GdkModifierType state,
                         gpointer self);
  void command(FrameCommand command);
  void carry_out(FrameCommand command, PageScreen screen);
  void call_page(const char* body);

  WebKitWebView* view_;
  PageHistory history_;
  FindBar find_;
  Ref<GCancellable> cancel_;          // the page's answers still on their way
  std::shared_ptr<FrameKeys*> self_;  // what an answer holds, cleared when this goes away
  std::vector<SignalConnection> pressed_;
};

}  // namespace shell::gtk
