/*
 * Shows a page's script dialogs in a modal GTK window and hands the answer back to WebKit. A
 * message from the web process sets asker_, then the script-dialog signal runs show(), which uses
 * that word up for the labels, keeps the page's dialog in asking_ and presents the window. The
 * buttons, the window's close request, a newer dialog and destruction all lead to finish(), which
 * answers the page and takes the window down.
 */
#include "script_dialogs.h"

#include "page_extension/page_channel_protocol.h"
#include "shell/rules/script_dialog_label.h"

namespace shell::gtk {

namespace {

GtkWidget* named_label(const char* name, const std::string& text) {
  GtkWidget* label = gtk_label_new(text.c_str());
  gtk_widget_set_name(label, name);
  gtk_label_set_wrap(GTK_LABEL(label), TRUE);
  gtk_label_set_max_width_chars(GTK_LABEL(label), 50);
  gtk_label_set_xalign(GTK_LABEL(label), 0);
  return label;
}

}  // namespace

ScriptDialogs::ScriptDialogs(GtkWindow* window, WebKitWebView* view, const Context& context)
    : window_(window), view_(view), context_(context) {
  view_signals_.push_back(connect(
      view_, "user-message-received",
      +[](WebKitWebView*, WebKitUserMessage* message, gpointer self) -> gboolean {
        return static_cast<ScriptDialogs*>(self)->on_message(message);
      },
      this));
  view_signals_.push_back(connect(
      view_, "script-dialog",
      +[](WebKitWebView*, WebKitScriptDialog* dialog, gpointer self) -> gboolean {
        static_cast<ScriptDialogs*>(self)->show(dialog);
        // TRUE keeps WebKit from showing its own dialog. The answer can come later because show()
        // has taken a reference.
        return TRUE;
      },
      this));
}

ScriptDialogs::~ScriptDialogs() {
  // Disconnected first: once finish() answers the page, its script can go on, and no new dialog
  // may reach an object that is going away.
  view_signals_.clear();
  finish(false);
}

// Returns whether the message was one of the two handled here; false leaves it to other handlers.
bool ScriptDialogs::on_message(WebKitUserMessage* message) {
  const char* name = webkit_user_message_get_name(message);
  GVariant* parameters = webkit_user_message_get_parameters(message);
  if (g_strcmp0(name, page_channel::kDialogFromMessage) == 0) {
    // The type is checked because g_variant_get() needs a value that matches its format. A message
    // of any other shape clears asker_, so an older word cannot label the next dialog.
    if (parameters &&
        g_variant_is_of_type(parameters, G_VARIANT_TYPE(page_channel::kDialogFromType))) {
      const char* origin = nullptr;
      // The & borrows the string from parameters; the assignment to asker_ makes the copy that
      // outlasts the message.
      g_variant_get(parameters, "(&s)", &origin);
      asker_ = origin;
    } else {
      asker_.reset();
    }
    return true;
  }
  if (g_strcmp0(name, page_channel::kDialogOverMessage) == 0) {
    // A dialog that was never shown (one the page may not open now) leaves no word for the next.
    asker_.reset();
    return true;
  }
  return false;
}

void ScriptDialogs::show(WebKitScriptDialog* dialog) {
  // The web process waits on one dialog at a time; one that is somehow still open is cancelled.
  finish(false);
  // WebKit counts the dialog as unanswered while this reference is held, so the page waits after
  // the signal handler has returned.
  asking_.reset(webkit_script_dialog_ref(dialog));
  const WebKitScriptDialogType type = webkit_script_dialog_get_dialog_type(dialog);
  const char* uri = webkit_web_view_get_uri(view_);
  const ScriptDialogLabel label = label_script_dialog(
      context_.local_scheme, context_.page_origins,
      {uri ? uri : "", std::move(asker_), type == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM});
  // Moving from an optional does not empty it, so it is reset by hand.
  asker_.reset();  // taken by this dialog alone

  GtkWidget* window = gtk_window_new();
  dialog_ = Ref<GtkWindow>::share(GTK_WINDOW(window));
  GtkWindow* d = dialog_.get();
  gtk_window_set_title(d, label.title.c_str());
  gtk_window_set_transient_for(d, window_);
  gtk_window_set_modal(d, TRUE);
  gtk_window_set_resizable(d, FALSE);

  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
  gtk_widget_set_margin_top(box, 18);
  gtk_widget_set_margin_bottom(box, 18);
  gtk_widget_set_margin_start(box, 24);
  gtk_widget_set_margin_end(box, 24);
  GtkWidget* heading = named_label("dialog-heading", label.heading);
  gtk_widget_add_css_class(heading, "heading");
  gtk_box_append(GTK_BOX(box), heading);
  const char* text = webkit_script_dialog_get_message(dialog);
  // The label's own message goes before the page's text, and a null text shows as an empty line.
  gtk_box_append(GTK_BOX(box), named_label("dialog-message", label.message ? *label.message
                                                             : text        ? text
                                                                           : ""));
  entry_ = nullptr;
  if (type == WEBKIT_SCRIPT_DIALOG_PROMPT) {
    entry_ = gtk_entry_new();
    gtk_widget_set_name(entry_, "dialog-entry");
    const char* initial = webkit_script_dialog_prompt_get_default_text(dialog);
    gtk_editable_set_text(GTK_EDITABLE(entry_), initial ? initial : "");
    // Enter in the entry activates the default widget, the OK button set below, and so ends in
    // finish(true).
    gtk_entry_set_activates_default(GTK_ENTRY(entry_), TRUE);
    gtk_box_append(GTK_BOX(box), entry_);
  }
  GtkWidget* buttons = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  gtk_widget_set_halign(buttons, GTK_ALIGN_END);
  // An alert has nothing to decline, so it gets the OK button alone.
  if (type != WEBKIT_SCRIPT_DIALOG_ALERT) {
    GtkWidget* cancel = gtk_button_new_with_label(
        type == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM ? "Stay" : "Cancel");
    gtk_box_append(GTK_BOX(buttons), cancel);
    dialog_signals_.push_back(connect(
        cancel, "clicked",
        +[](GtkButton*, gpointer self) { static_cast<ScriptDialogs*>(self)->finish(false); },
        this));
  }
  GtkWidget* ok = gtk_button_new_with_label(
      type == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM ? "Leave" : "OK");
  gtk_widget_add_css_class(ok, "suggested-action");
  gtk_box_append(GTK_BOX(buttons), ok);
  gtk_box_append(GTK_BOX(box), buttons);
  gtk_window_set_child(d, box);

  dialog_signals_.push_back(connect(
      ok, "clicked",
      +[](GtkButton*, gpointer self) { static_cast<ScriptDialogs*>(self)->finish(true); }, this));
  dialog_signals_.push_back(connect(
      d, "close-request",
      +[](GtkWindow*, gpointer self) -> gboolean {
        static_cast<ScriptDialogs*>(self)->finish(false);
        // TRUE stops GTK's default handler, which would destroy the window that finish() has
        // already destroyed.
        return TRUE;
      },
      this));
  gtk_window_set_default_widget(d, ok);
  gtk_widget_grab_focus(entry_ ? entry_ : ok);
  gtk_window_present(d);
}

// Can be called with nothing open: each part is then skipped or has no effect. For a prompt
// holding "Ann", true answers "Ann" and false answers null; for an alert the flag changes nothing.
void ScriptDialogs::finish(bool confirmed) {
  if (asking_) {
    WebKitScriptDialog* asking = asking_.get();
    const WebKitScriptDialogType type = webkit_script_dialog_get_dialog_type(asking);
    if (type == WEBKIT_SCRIPT_DIALOG_CONFIRM ||
        type == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM) {
      webkit_script_dialog_confirm_set_confirmed(asking, confirmed);
    } else if (type == WEBKIT_SCRIPT_DIALOG_PROMPT) {
      // Cancelled, the prompt answers null: no text set.
      if (confirmed && entry_) {
        webkit_script_dialog_prompt_set_text(asking, gtk_editable_get_text(GTK_EDITABLE(entry_)));
      }
    }
    // Closing lets the page go on, so the answer has to be set before this.
    webkit_script_dialog_close(asking);
    asking_.reset();
  }
  // Disconnected before the window is destroyed, so that its teardown cannot call back into
  // finish().
  dialog_signals_.clear();
  entry_ = nullptr;
  if (dialog_) gtk_window_destroy(dialog_.get());
  dialog_ = {};
}

}  // namespace shell::gtk
