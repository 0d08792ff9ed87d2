#include "probe_windows.h"

#include <gtk/gtk.h>

namespace quillmoor::test {

namespace {

void collect_labels(GtkWidget* widget, nlohmann::json& labels) {
  if (GTK_IS_LABEL(widget)) {
    const char* name = gtk_widget_get_name(widget);
    labels[name ? name : ""] = {{"text", gtk_label_get_text(GTK_LABEL(widget))},
                                {"visible", static_cast<bool>(gtk_widget_is_visible(widget))}};
  }
  for (GtkWidget* child = gtk_widget_get_first_child(widget); child;
       child = gtk_widget_get_next_sibling(child)) {
    collect_labels(child, labels);
  }
}

}  // namespace

// A property of the window's own accessible object, as a screen reader gets it. GTK 4.8 has no
// getter; its test check hands back the value that differs from the one it was given, and no
// value of the window's is a lone control character.
std::string accessible_property(GtkWindow* window, GtkAccessibleProperty property) {
  char* value = gtk_test_accessible_check_property(GTK_ACCESSIBLE(window), property, "\x01");
  std::string text = value ? value : "";
  g_free(value);
  return text;
}

nlohmann::json toplevel_windows() {
  nlohmann::json windows = nlohmann::json::array();
  GListModel* toplevels = gtk_window_get_toplevels();
  for (guint i = 0; i < g_list_model_get_n_items(toplevels); ++i) {
    auto* window = GTK_WINDOW(g_list_model_get_item(toplevels, i));
    if (gtk_widget_get_visible(GTK_WIDGET(window))) {
      const char* title = gtk_window_get_title(window);
      nlohmann::json labels = nlohmann::json::object();
      if (GtkWidget* bar = gtk_window_get_titlebar(window)) collect_labels(bar, labels);
      GskRenderer* renderer = gtk_native_get_renderer(GTK_NATIVE(window));
      windows.push_back(
          {{"title", title ? title : ""},
           {"decorated", static_cast<bool>(gtk_window_get_decorated(window))},
           {"header", labels},
           {"renderer", renderer ? G_OBJECT_TYPE_NAME(renderer) : ""},
           {"accessible",
            {{"name", accessible_property(window, GTK_ACCESSIBLE_PROPERTY_LABEL)},
             {"description", accessible_property(window, GTK_ACCESSIBLE_PROPERTY_DESCRIPTION)}}}});
    }
    g_object_unref(window);
  }
  return windows;
}

}  // namespace quillmoor::test
