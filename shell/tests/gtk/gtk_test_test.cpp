// The fixture's leak check sees what a test leaves alive, and only that.

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <algorithm>

#include "gtk_test.h"
#include "shell/glib/handles.h"

namespace shell::testing {
namespace {

using glib::Ref;

class LeakCheck : public GtkTest {};

TEST_F(LeakCheck, ALeftViewAndWindowAreNamedAndNothingOnceTheyGo) {
  gtk_init();
  EXPECT_TRUE(live_objects().empty());
  auto window = Ref<GtkWindow>::share(GTK_WINDOW(gtk_window_new()));
  // A new widget's reference is floating; sinking it makes it one that `adopt` can take over. The
  // window's is GTK's own, so `share` adds another.
  auto view = Ref<WebKitWebView>::adopt(
      WEBKIT_WEB_VIEW(g_object_ref_sink(g_object_new(WEBKIT_TYPE_WEB_VIEW, nullptr))));
  gtk_window_set_child(window.get(), GTK_WIDGET(view.get()));
  gtk_window_present(window.get());
  // The fixture counts a widget only from its realize signal, so the view is realised here rather
  // than whenever the window gets to it.
  gtk_widget_realize(GTK_WIDGET(view.get()));
  const auto live = live_objects();
  EXPECT_NE(std::ranges::find(live, "GtkWindow: 1"), live.end()) << ::testing::PrintToString(live);
  EXPECT_NE(std::ranges::find(live, "WebKitWebView: 1"), live.end())
      << ::testing::PrintToString(live);
  // The window still holds its child here; destroying it lets the view go.
  view = {};
  gtk_window_destroy(window.get());
  window = {};
  EXPECT_TRUE(live_objects().empty()) << ::testing::PrintToString(live_objects());
}

}  // namespace
}  // namespace shell::testing
