/*
 * Puts a search bar over the web view and drives WebKit's find controller from it. Typing starts a
 * search, whose result comes back later as a signal that sets the match label, while the entry's
 * keys step through the matches or close the bar. The widgets are built once and then only shown
 * or hidden, so the entry keeps its text between uses.
 */
#include "find_bar.h"

#include <string>

namespace shell::gtk {

namespace {

// Wrapping lets a step past the last match go on from the first, and the other way round.
constexpr guint32 kOptions = WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE | WEBKIT_FIND_OPTIONS_WRAP_AROUND;

}  // namespace

FindBar::FindBar(GtkOverlay* overlay, WebKitWebView* view)
    : view_(view), finder_(webkit_web_view_get_find_controller(view)) {
  bar_ = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_widget_set_name(bar_, "find-bar");
  gtk_widget_add_css_class(bar_, "toolbar");
  gtk_widget_add_css_class(bar_, "osd");
  gtk_widget_set_halign(bar_, GTK_ALIGN_END);
  gtk_widget_set_valign(bar_, GTK_ALIGN_START);
  gtk_widget_set_margin_top(bar_, 48);  // below the drag strip
  gtk_widget_set_margin_end(bar_, 12);
  entry_ = gtk_search_entry_new();
  gtk_widget_set_name(entry_, "find-entry");
  g_object_set(entry_, "placeholder-text", "Find in page", nullptr);
  gtk_widget_set_size_request(entry_, 220, -1);
  count_ = gtk_label_new("");
  gtk_widget_set_name(count_, "find-matches");
  gtk_box_append(GTK_BOX(bar_), entry_);
  gtk_box_append(GTK_BOX(bar_), count_);
  // Hidden until open(); close() also reads this visibility to tell whether there is anything to
  // end.
  gtk_widget_set_visible(bar_, FALSE);
  gtk_overlay_add_overlay(overlay, bar_);

  connections_.push_back(connect(
      entry_, "search-changed",
      +[](GtkSearchEntry*, gpointer self) { static_cast<FindBar*>(self)->search(); }, this));
  connections_.push_back(connect(
      entry_, "activate",
      +[](GtkSearchEntry*, gpointer self) {
        webkit_find_controller_search_next(static_cast<FindBar*>(self)->finder_);
      },
      this));
  // Ctrl+G and Ctrl+Shift+G, the entry's own keys.
  connections_.push_back(connect(
      entry_, "next-match",
      +[](GtkSearchEntry*, gpointer self) {
        webkit_find_controller_search_next(static_cast<FindBar*>(self)->finder_);
      },
      this));
  connections_.push_back(connect(
      entry_, "previous-match",
      +[](GtkSearchEntry*, gpointer self) {
        webkit_find_controller_search_previous(static_cast<FindBar*>(self)->finder_);
      },
      this));
  connections_.push_back(connect(
      entry_, "stop-search",
      +[](GtkSearchEntry*, gpointer self) { static_cast<FindBar*>(self)->close(); }, this));
  connections_.push_back(connect(
      finder_, "found-text",
      +[](WebKitFindController*, guint matches, gpointer self) {
        static_cast<FindBar*>(self)->show_count(matches);
      },
      this));
  connections_.push_back(connect(
      finder_, "failed-to-find-text",
      +[](WebKitFindController*, gpointer self) { static_cast<FindBar*>(self)->show_count(0); },
      this));

  // Shift+Enter: the match before.
  GtkEventController* keys = gtk_event_controller_key_new();
  connections_.push_back(connect(
      keys, "key-pressed",
      +[](GtkEventControllerKey*, guint keyval, guint, GdkModifierType state,
          gpointer self) -> gboolean {
        // The keypad's Enter has a keyval of its own, so both are checked.
        const bool enter = keyval == GDK_KEY_Return || keyval == GDK_KEY_KP_Enter;
        // FALSE passes the key on, so plain Enter can still reach the entry and its "activate"
        // signal.
        if (!enter || !(state & GDK_SHIFT_MASK)) return FALSE;
        webkit_find_controller_search_previous(static_cast<FindBar*>(self)->finder_);
        return TRUE;
      },
      this));
  // The entry takes ownership of the controller, so it is not released here.
  gtk_widget_add_controller(entry_, keys);
}

void FindBar::open() {
  gtk_widget_set_visible(bar_, TRUE);
  gtk_widget_grab_focus(entry_);
  // A bar opened again searches again for what it had, all of it selected for a new word.
  gtk_editable_select_region(GTK_EDITABLE(entry_), 0, -1);
  // Called directly, since unchanged text gives no "search-changed" and close() has ended the
  // earlier search.
  search();
}

void FindBar::close() {
  // A bar that is already hidden must not pull the focus to the page.
  if (!gtk_widget_get_visible(bar_)) return;
  webkit_find_controller_search_finish(finder_);
  gtk_widget_set_visible(bar_, FALSE);
  gtk_widget_grab_focus(GTK_WIDGET(view_));
}

void FindBar::search() {
  const char* text = gtk_editable_get_text(GTK_EDITABLE(entry_));
  if (!text || !*text) {
    // An empty entry ends the search, or the last word's highlights would stay. The label is
    // cleared too, because "No matches" would be wrong when nothing was looked for.
    webkit_find_controller_search_finish(finder_);
    gtk_label_set_text(GTK_LABEL(count_), "");
    return;
  }
  // G_MAXUINT sets no practical cap on the matches counted. The count arrives through "found-text"
  // or "failed-to-find-text", not from this call.
  webkit_find_controller_search(finder_, text, kOptions, G_MAXUINT);
}

void FindBar::show_count(guint matches) {
  // So 0 gives "No matches", 1 gives "1 match" and 3 gives "3 matches".
  const std::string text = matches == 0   ? "No matches"
                           : matches == 1 ? "1 match"
                                          : std::to_string(matches) + " matches";
  gtk_label_set_text(GTK_LABEL(count_), text.c_str());
}

}  // namespace shell::gtk
