#include "editing_keys.h"

namespace shell::gtk {

namespace {

// The editing command a key asks for, or none.
const char* editing_command(guint keyval, GdkModifierType state) {
  const auto mods = state & (GDK_CONTROL_MASK | GDK_SHIFT_MASK | GDK_ALT_MASK | GDK_SUPER_MASK);
  const guint key = gdk_keyval_to_lower(keyval);
  if (mods == GDK_CONTROL_MASK && key == GDK_KEY_z) return WEBKIT_EDITING_COMMAND_UNDO;
  if (mods == (GDK_CONTROL_MASK | GDK_SHIFT_MASK) && key == GDK_KEY_z) {
    return WEBKIT_EDITING_COMMAND_REDO;
  }
  if (mods == GDK_CONTROL_MASK && key == GDK_KEY_y) return WEBKIT_EDITING_COMMAND_REDO;
  return nullptr;
}

}  // namespace

EditingKeys::EditingKeys(GtkWindow* window, WebKitWebView* view) : view_(view) {
  // In the bubble phase, after the view: a key reaches the window only when the page did not
  // take it (an editor with an undo of its own prevents its default).
  GtkEventController* keys = gtk_event_controller_key_new();
  gtk_event_controller_set_propagation_phase(keys, GTK_PHASE_BUBBLE);
  pressed_ = connect(
      keys, "key-pressed",
      +[](GtkEventControllerKey*, guint keyval, guint, GdkModifierType state,
          gpointer self) -> gboolean {
        const char* command = editing_command(keyval, state);
        if (!command) return FALSE;
        // Nothing happens where there is nothing to undo, or no field has the focus.
        webkit_web_view_execute_editing_command(static_cast<EditingKeys*>(self)->view_, command);
        return TRUE;
      },
      this);
  // The window owns the controller; this drops the handler first.
  gtk_widget_add_controller(GTK_WIDGET(window), keys);
}

}  // namespace shell::gtk
