// The start-up baseline: the least a GTK 4 program needs to show a web view in a window shaped
// like Quillmoor's (same size, no decorations, not resizable). It runs until it is closed or sent
// SIGTERM or SIGINT.

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <csignal>
#include <memory>

namespace {

struct LoopUnref {
  void operator()(GMainLoop* loop) const { g_main_loop_unref(loop); }
};

struct WindowDestroy {
  void operator()(GtkWindow* window) const { gtk_window_destroy(window); }
};

constexpr const char* kPage =
    "<!doctype html><meta charset=\"utf-8\"><title>Baseline</title><p>baseline";

gboolean quit(gpointer loop) {
  g_main_loop_quit(static_cast<GMainLoop*>(loop));
  return G_SOURCE_REMOVE;
}

}  // namespace

int main() {
  if (!gtk_init_check()) return 1;
  std::unique_ptr<GMainLoop, LoopUnref> loop(g_main_loop_new(nullptr, FALSE));
  g_unix_signal_add(SIGTERM, quit, loop.get());
  g_unix_signal_add(SIGINT, quit, loop.get());

  std::unique_ptr<GtkWindow, WindowDestroy> window(GTK_WINDOW(gtk_window_new()));
  gtk_window_set_title(window.get(), "Baseline");
  gtk_window_set_default_size(window.get(), 1000, 600);
  gtk_window_set_resizable(window.get(), FALSE);
  gtk_window_set_decorated(window.get(), FALSE);
  // The loop ends and the window is destroyed on the way out, by its owner here.
  g_signal_connect(window.get(), "close-request",
                   G_CALLBACK(+[](GtkWindow*, gpointer loop) -> gboolean {
                     g_main_loop_quit(static_cast<GMainLoop*>(loop));
                     return TRUE;
                   }),
                   loop.get());

  auto* view = WEBKIT_WEB_VIEW(webkit_web_view_new());  // owned by the window once set as child
  gtk_window_set_child(window.get(), GTK_WIDGET(view));
  gtk_window_present(window.get());
  webkit_web_view_load_html(view, kPage, nullptr);

  g_main_loop_run(loop.get());
  return 0;
}
