#include "gtk_test.h"

#include <glib.h>
#include <gtk/gtk.h>
#include <stdlib.h>
#include <unistd.h>
#include <webkit/webkit.h>

#include "sandbox.h"

namespace shell::testing {

namespace {

struct Alive {
  int windows = 0;
  int views = 0;
};
Alive alive;

constexpr const char* kWatched = "shell-test-watched";

void watch(GObject* object, int& count) {
  if (g_object_get_data(object, kWatched)) return;
  g_object_set_data(object, kWatched, &count);
  ++count;
  g_object_weak_ref(
      object, [](gpointer counter, GObject*) { --*static_cast<int*>(counter); }, &count);
}

gboolean on_realize(GSignalInvocationHint*, guint, const GValue* values, gpointer) {
  GObject* widget = G_OBJECT(g_value_get_object(&values[0]));
  if (WEBKIT_IS_WEB_VIEW(widget)) watch(widget, alive.views);
  if (GTK_IS_WINDOW(widget)) watch(widget, alive.windows);
  return TRUE;  // stays for the next
}

}  // namespace

GtkTest::GtkTest() {
  // Short: WebKit's sandbox puts a socket under the cache folder, and socket paths are short.
  home_ = std::filesystem::temp_directory_path() / ("shell-gtk-" + std::to_string(getpid()));
}

void GtkTest::SetUp() {
  ASSERT_TRUE(display_.ready()) << "Xvfb did not start";
  // The widget class, and so its signals, exists only once a widget is made or its class held.
  g_type_class_ref(GTK_TYPE_WIDGET);
  realize_hook_ = g_signal_add_emission_hook(g_signal_lookup("realize", GTK_TYPE_WIDGET), 0,
                                             on_realize, nullptr, nullptr);
  // Set here rather than by G_DEBUG, which GLib has read before any test runs.
  g_log_set_always_fatal(static_cast<GLogLevelFlags>(G_LOG_FATAL_MASK | G_LOG_LEVEL_CRITICAL));
  std::filesystem::create_directories(home_);
  isolate_this_process(home_);
}

GtkTest::~GtkTest() {
  // What the loop still owes (a window's last unref, a finalised view's idle) runs first.
  if (realize_hook_) {
    g_signal_remove_emission_hook(g_signal_lookup("realize", GTK_TYPE_WIDGET), realize_hook_);
  }
  for (const auto& left : live_objects()) ADD_FAILURE() << "left alive after the test: " << left;
  std::error_code ignored;
  std::filesystem::remove_all(home_, ignored);
}

std::vector<std::string> GtkTest::live_objects() {
  std::vector<std::string> live;
  if (alive.windows > 0) live.push_back("GtkWindow: " + std::to_string(alive.windows));
  if (alive.views > 0) live.push_back("WebKitWebView: " + std::to_string(alive.views));
  return live;
}

}  // namespace shell::testing
