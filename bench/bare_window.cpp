// The baseline for the benchmarks: the least a GTK 4 program needs to show a web view in a window
// shaped like Quillmoor's (same size, no decorations, not resizable). It runs until it is closed
// or sent SIGTERM or SIGINT.
//
//   bench_bare_window                              a one-line page (the start-up baseline)
//   bench_bare_window --frame URL [--trust PEM]    a page that holds URL in one full-window frame
//   bench_bare_window --open URL [--trust PEM]     URL itself as the window's page
//
// With --frame it frames the remote application the way Quillmoor's host page does, and with
// nothing else: a persistent network session under the XDG data and cache folders with cookies
// in SQLite, and PEM (if given) trusted for URL's host only, as test and demo builds of
// Quillmoor do. --open does the same without the frame: the least WebKit needs to reach URL.

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "shell/glib/handles.h"

namespace {

struct WindowDestroy {
  void operator()(GtkWindow* window) const { gtk_window_destroy(window); }
};

using shell::glib::ErrorPtr;
using shell::glib::GCharPtr;
using shell::glib::Owned;
using shell::glib::Ref;

constexpr const char* kDataFolder = "quillmoor-bench-bare";

constexpr const char* kPlainPage =
    "<!doctype html><meta charset=\"utf-8\"><title>Baseline</title><p>baseline";

gboolean quit(gpointer loop) {
  g_main_loop_quit(static_cast<GMainLoop*>(loop));
  return G_SOURCE_REMOVE;
}

struct Options {
  std::string url;
  bool framed = false;
  std::string trusted_pem_path;
};

bool parse(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; i += 2) {
    const std::string_view name = argv[i];
    if (i + 1 >= argc) return false;
    if (name == "--frame" || name == "--open") {
      if (!options.url.empty()) return false;
      options.url = argv[i + 1];
      options.framed = name == "--frame";
    } else if (name == "--trust") {
      options.trusted_pem_path = argv[i + 1];
    } else {
      return false;
    }
  }
  return options.trusted_pem_path.empty() || !options.url.empty();
}

// The host page's layout, without its loader, drag strip and scripts: they are Quillmoor's own
// work, which is what the comparison is meant to show.
std::string frame_page(const std::string& url) {
  GCharPtr escaped(g_markup_escape_text(url.c_str(), -1));
  return std::string(
             "<!doctype html><meta charset=\"utf-8\"><title>Baseline</title><style>"
             "html,body{margin:0;width:100%;height:100%;overflow:hidden}"
             "iframe{display:block;width:100%;height:100%;border:none}</style><iframe src=\"") +
         escaped.get() + "\"></iframe>";
}

// Where the framing page is shown: on the remote application's origin, as Quillmoor shows its host
// page, since the application may be framed by its own origin only. A path of its own, as a frame
// may not hold the page that holds it.
std::string frame_page_address(const std::string& url) {
  Owned<GUri, g_uri_unref> uri(g_uri_parse(url.c_str(), G_URI_FLAGS_NONE, nullptr));
  if (!uri) return url;
  GCharPtr origin(g_uri_join(G_URI_FLAGS_NONE, g_uri_get_scheme(uri.get()), nullptr,
                             g_uri_get_host(uri.get()), g_uri_get_port(uri.get()), "/.baseline",
                             nullptr, nullptr));
  return origin.get();
}

// Returns the error text, or an empty string when the session trusts the certificate.
std::string trust(WebKitNetworkSession* session, const Options& options) {
  GError* raw = nullptr;
  Owned<GUri, g_uri_unref> uri(g_uri_parse(options.url.c_str(), G_URI_FLAGS_NONE, &raw));
  ErrorPtr uri_error(raw);
  if (!uri || !g_uri_get_host(uri.get())) return "not a URL with a host: " + options.url;
  GError* raw_pem = nullptr;
  auto certificate = Ref<GTlsCertificate>::adopt(
      g_tls_certificate_new_from_file(options.trusted_pem_path.c_str(), &raw_pem));
  ErrorPtr error(raw_pem);
  if (!certificate) return options.trusted_pem_path + ": " + error->message;
  webkit_network_session_allow_tls_certificate_for_host(session, certificate.get(),
                                                        g_uri_get_host(uri.get()));
  return {};
}

Ref<WebKitNetworkSession> persistent_session() {
  GCharPtr data(g_build_filename(g_get_user_data_dir(), kDataFolder, nullptr));
  GCharPtr cache(g_build_filename(g_get_user_cache_dir(), kDataFolder, nullptr));
  auto session =
      Ref<WebKitNetworkSession>::adopt(webkit_network_session_new(data.get(), cache.get()));
  GCharPtr cookies(g_build_filename(data.get(), "cookies.sqlite", nullptr));
  webkit_cookie_manager_set_persistent_storage(
      webkit_network_session_get_cookie_manager(session.get()), cookies.get(),
      WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  return session;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!parse(argc, argv, options)) {
    std::fputs("usage: bench_bare_window [--frame URL | --open URL] [--trust PEM]\n", stderr);
    return 2;
  }
  if (!gtk_init_check()) return 1;
  Owned<GMainLoop, g_main_loop_unref> loop(g_main_loop_new(nullptr, FALSE));
  g_unix_signal_add(SIGTERM, quit, loop.get());
  g_unix_signal_add(SIGINT, quit, loop.get());

  Ref<WebKitNetworkSession> session;
  if (!options.url.empty()) {
    session = persistent_session();
    if (!options.trusted_pem_path.empty()) {
      if (auto error = trust(session.get(), options); !error.empty()) {
        std::fprintf(stderr, "bench_bare_window: %s\n", error.c_str());
        return 1;
      }
    }
  }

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

  // Owned by the window once set as its child.
  auto* view = session ? WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "network-session",
                                                      session.get(), nullptr))
                       : WEBKIT_WEB_VIEW(webkit_web_view_new());
  gtk_window_set_child(window.get(), GTK_WIDGET(view));
  gtk_window_present(window.get());
  if (session && options.framed) {
    webkit_web_view_load_html(view, frame_page(options.url).c_str(),
                              frame_page_address(options.url).c_str());
  } else if (session) {
    webkit_web_view_load_uri(view, options.url.c_str());
  } else {
    webkit_web_view_load_html(view, kPlainPage, nullptr);
  }

  g_main_loop_run(loop.get());
  return 0;
}
