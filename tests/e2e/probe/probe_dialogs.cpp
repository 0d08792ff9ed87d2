/*
 * Finds the shown dialogs in GTK's widget trees, describes them as JSON and answers one by
 * clicking its button. Both public functions take their windows from shown_dialogs(), walk them
 * with each_widget() and must drop the reference that comes with each window.
 */
#include "probe_dialogs.h"

#include <gtk/gtk.h>

#include <functional>

namespace quillmoor::test {

namespace {

// Visits a parent before its children, depth first; visit must not remove widgets, as the walk
// reads the next sibling afterwards.
void each_widget(GtkWidget* widget, const std::function<void(GtkWidget*)>& visit) {
  visit(widget);
  for (GtkWidget* child = gtk_widget_get_first_child(widget); child;
       child = gtk_widget_get_next_sibling(child)) {
    each_widget(child, visit);
  }
}

// The shown windows that stand over another, each with a reference of its own.
std::vector<GtkWindow*> shown_dialogs() {
  std::vector<GtkWindow*> dialogs;
  GListModel* toplevels = gtk_window_get_toplevels();
  for (guint i = 0; i < g_list_model_get_n_items(toplevels); ++i) {
    // The list hands out a new reference: kept for a dialog, dropped at once for other windows.
    auto* window = GTK_WINDOW(g_list_model_get_item(toplevels, i));
    if (gtk_widget_get_visible(GTK_WIDGET(window)) && gtk_window_get_transient_for(window)) {
      dialogs.push_back(window);
    } else {
      g_object_unref(window);
    }
  }
  return dialogs;
}

const char* button_label(GtkWidget* widget) {
  return GTK_IS_BUTTON(widget) ? gtk_button_get_label(GTK_BUTTON(widget)) : nullptr;
}

}  // namespace

nlohmann::json dialog_windows() {
  nlohmann::json dialogs = nlohmann::json::array();
  for (GtkWindow* window : shown_dialogs()) {
    nlohmann::json texts = nlohmann::json::object();
    nlohmann::json buttons = nlohmann::json::array();
    each_widget(GTK_WIDGET(window), [&](GtkWidget* widget) {
      const char* name = gtk_widget_get_name(widget);
      // A label inside a button is left out here, as its text is listed under the buttons.
      if (GTK_IS_LABEL(widget) && !gtk_widget_get_ancestor(widget, GTK_TYPE_BUTTON)) {
        // GTK gives an unnamed widget its type's name, so two unnamed labels share one key and the
        // later text stays.
        texts[name ? name : ""] = gtk_label_get_text(GTK_LABEL(widget));
      } else if (GTK_IS_ENTRY(widget)) {
        texts[name ? name : ""] = gtk_editable_get_text(GTK_EDITABLE(widget));
      } else if (const char* label = button_label(widget)) {
        buttons.push_back(label);
      }
    });
    const char* title = gtk_window_get_title(window);
    dialogs.push_back({{"title", title ? title : ""}, {"texts", texts}, {"buttons", buttons}});
    g_object_unref(window);
  }
  return dialogs;
}

bool answer_dialog(const std::string& button, const nlohmann::json& text) {
  GtkWidget* pressed = nullptr;
  GtkWidget* entry = nullptr;
  for (GtkWindow* window : shown_dialogs()) {
    // The first dialog with the button wins; the loop runs on only to drop the other references.
    if (!pressed) {
      GtkWidget* found = nullptr;
      GtkWidget* its_entry = nullptr;
      each_widget(GTK_WIDGET(window), [&](GtkWidget* widget) {
        const char* label = button_label(widget);
        if (label && button == label) found = widget;
        if (GTK_IS_ENTRY(widget)) its_entry = widget;
      });
      if (found) {
        pressed = found;
        entry = its_entry;
      }
    }
    g_object_unref(window);
  }
  if (!pressed) return false;
  if (text.is_string()) {
    // Checked before the click, so a text with nowhere to go leaves the dialog open and
    // unanswered.
    if (!entry) return false;
    gtk_editable_set_text(GTK_EDITABLE(entry), text.get<std::string>().c_str());
  }
  // Comes last because the handlers run within this call and may destroy the dialog with its
  // widgets.
  g_signal_emit_by_name(pressed, "clicked");
  return true;
}

}  // namespace quillmoor::test
