// What a screen reader hears of the window from its view: the frame's state and its page's title
// in the window's accessible name.

#include "native_view.h"

namespace shell::gtk {

void NativeView::frame_phase_impl(FramePhase phase, const std::string& reason) {
  phase_ = phase;
  reason_ = reason;
  speak_state();
}

void NativeView::speak_state() {
  const char* title = webkit_web_view_get_title(view_);
  const AccessibleWindowText text =
      accessible_window_text({title_, phase_, reason_, title ? title : ""});
  gtk_accessible_update_property(GTK_ACCESSIBLE(toplevel_), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                 text.name.c_str(), GTK_ACCESSIBLE_PROPERTY_DESCRIPTION,
                                 text.description.c_str(), -1);
}

// A screen reader takes the window for the active one from a focus report, and speaks its name
// when that changes: the name is cleared and set again, as a change.
void NativeView::say_again() {
  GtkWindow* w = toplevel_;
  GtkWidget* focus = gtk_window_get_focus(w);
  if (!focus || !gtk_widget_get_mapped(GTK_WIDGET(w)) || !gtk_window_is_active(w)) return;
  gtk_window_set_focus(w, nullptr);
  gtk_widget_grab_focus(focus);
  gtk_accessible_update_property(GTK_ACCESSIBLE(w), GTK_ACCESSIBLE_PROPERTY_LABEL, "", -1);
  speak_state();
}

}  // namespace shell::gtk
