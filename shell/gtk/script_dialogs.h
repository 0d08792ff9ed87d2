#pragma once
// A page's alert, confirm and prompt in a window's own view, in a small modal dialog of ours over
// the window that says who asks (see label_script_dialog): WebKit's own would be titled with the
// host page's internal address whichever frame asked. Who asks is the web-process extension's
// word, which arrives on the view just before the dialog and is taken by that dialog alone.

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gobject_ref.h"
#include "shell/context.h"

namespace shell::gtk {

class ScriptDialogs {
 public:
  // All three must outlive this.
  ScriptDialogs(GtkWindow* window, WebKitWebView* view, const Context& context);
  // A dialog still on screen is cancelled and goes.
  ~ScriptDialogs();
  ScriptDialogs(const ScriptDialogs&) = delete;
  ScriptDialogs& operator=(const ScriptDialogs&) = delete;

 private:
  struct DialogUnref {
    void operator()(WebKitScriptDialog* dialog) const { webkit_script_dialog_unref(dialog); }
  };
  using DialogPtr = std::unique_ptr<WebKitScriptDialog, DialogUnref>;

  bool on_message(WebKitUserMessage* message);
  void show(WebKitScriptDialog* dialog);
  void finish(bool confirmed);  // how the dialog on screen ended

  GtkWindow* window_;
  WebKitWebView* view_;
  const Context& context_;
  std::optional<std::string> asker_;  // the word for the next dialog
  DialogPtr asking_;                  // the page's dialog while ours is on screen
  Ref<GtkWindow> dialog_;
  GtkWidget* entry_ = nullptr;  // the prompt's, owned by dialog_
  std::vector<SignalConnection> dialog_signals_;
  std::vector<SignalConnection> view_signals_;
};

}  // namespace shell::gtk
