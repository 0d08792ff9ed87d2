#include "text_scale.h"

#include "shell/backend/text_scale.h"

namespace shell::gtk {

TextScale::TextScale(WebKitWebView* view, bool zoom_hotkeys)
    : view_(view), zoom_hotkeys_(zoom_hotkeys) {
  // Connected after the view's own handler, which sets its page zoom for the new scale first.
  dpi_changed_ = connect(
      gtk_widget_get_settings(GTK_WIDGET(view)), "notify::gtk-xft-dpi",
      +[](GtkSettings*, GParamSpec*, gpointer self) { static_cast<TextScale*>(self)->apply(); },
      this);
  apply();
}

void TextScale::apply() {
  int dpi = -1;
  g_object_get(gtk_widget_get_settings(GTK_WIDGET(view_)), "gtk-xft-dpi", &dpi, nullptr);
  const TextScaleVerdict verdict = decide_text_scale({dpi, zoom_hotkeys_});
  if (!verdict.text_only) return;
  // WebKit has no setter for its page zoom alone: it folds the desktop's scale into it, and
  // turning zoom-text-only on moves the page factor to the text and leaves the page at 1 (off
  // first, so that it moves even when on already). The text then gets the desktop's factor. The
  // settings may be shared with related views (popups): a view already at page 1 comes through
  // both turns as it was.
  WebKitSettings* settings = webkit_web_view_get_settings(view_);
  webkit_settings_set_zoom_text_only(settings, FALSE);
  webkit_settings_set_zoom_text_only(settings, TRUE);
  webkit_web_view_set_zoom_level(view_, verdict.text_zoom);
}

}  // namespace shell::gtk
