#include "window_background.h"

#include <string>

namespace shell::gtk {

WindowBackground::WindowBackground(GtkWindow* window, const Rgba& color)
    : display_(Ref<GdkDisplay>::share(gtk_widget_get_display(GTK_WIDGET(window)))),
      css_(Ref<GtkCssProvider>::adopt(gtk_css_provider_new())) {
  // GTK 4 applies providers per display; one per widget is deprecated. A class of its own keeps
  // this window's rule off every other window.
  static unsigned next = 0;
  const std::string css_class = "shell-window-" + std::to_string(++next);
  char text[160];
  g_snprintf(text, sizeof text, "window.%s { background-color: rgba(%d,%d,%d,%g); }",
             css_class.c_str(), color.red, color.green, color.blue, color.alpha / 255.0);
  gtk_css_provider_load_from_data(css_.get(), text, -1);
  gtk_style_context_add_provider_for_display(display_.get(), GTK_STYLE_PROVIDER(css_.get()),
                                             GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  gtk_widget_add_css_class(GTK_WIDGET(window), css_class.c_str());
}

WindowBackground::~WindowBackground() {
  gtk_style_context_remove_provider_for_display(display_.get(), GTK_STYLE_PROVIDER(css_.get()));
}

}  // namespace shell::gtk
