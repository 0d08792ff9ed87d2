// The sample remote application: an https server on 127.0.0.1 that the tests and the demo put
// in the frame, steered by commands on stdin and reporting events on stdout (sample_server.h has
// both). This file is the route table of its pages (answer_page) and its start.
//
// Files to download are served as sample_downloads.h describes. Its pages may be framed only by
// pages of their own origin (X-Frame-Options and frame-ancestors), but for /widget, a page for a
// frame of another origin, and the hostile pages of hostile_popup_pages.h; /set-cookies sets a
// SameSite=Lax and a SameSite=Strict cookie. The pages for the new windows it opens are
// own_window_pages.h's.
// With --static DIR, the application's pages are DIR's files instead (sample_static.h). Pages of
// some other site are under /where/ (site_pages.h). The interaction benchmark's pages are under
// /bench/ (interaction_pages.h); the typing page of the click-after-keys test is typing_pages.h's.

#include <glib-unix.h>
#include <libsoup/soup.h>

#include <charconv>
#include <csignal>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "command_reader.h"
#include "home_pages.h"
#include "hostile_popup_pages.h"
#include "interaction_pages.h"
#include "later_navigation_pages.h"
#include "navigation_pages.h"
#include "own_window_pages.h"
#include "page_chrome.h"
#include "sample_downloads.h"
#include "sample_events.h"
#include "sample_http.h"
#include "sample_server.h"
#include "sample_static.h"
#include "shell/glib/handles.h"
#include "sign_in.h"
#include "site_pages.h"
#include "soak_page.h"
#include "typing_pages.h"

namespace sample_app {
namespace {

using LoopPtr = shell::glib::Owned<GMainLoop, g_main_loop_unref>;
using shell::glib::ErrorPtr;

// Whether a page of site_pages.h answered the request.
bool answer_site_page(SoupServerMessage* msg, std::string_view path, const Server& server) {
  const auto page = sample_app::site_page(path, server.port(), server.http_port());
  if (!page) return false;
  if (!page->redirect.empty()) {
    soup_server_message_set_redirect(msg, SOUP_STATUS_FOUND, page->redirect.c_str());
    return true;
  }
  if (page->refuses_frames) {
    soup_message_headers_replace(soup_server_message_get_response_headers(msg), "X-Frame-Options",
                                 "DENY");
  }
  respond(msg, SOUP_STATUS_OK, "text/html; charset=utf-8",
          page_head("Sample site") + page->body +
              (page->controlled ? std::string(kScript) : std::string()) + "</body>\n</html>\n");
  return true;
}

// The route table: which page answers a request for the application's pages, in this order.
void answer_page(Server& server, SoupServerMessage* msg) {
  if (!server.static_root().empty()) {
    frame_only_by_own_origin(msg);
    sample::answer_static(msg, server.static_root());
    return;
  }
  if (sample::answer_download(msg)) return;
  std::string_view path = g_uri_get_path(soup_server_message_get_uri(msg));
  if (path == "/") path = server.home();
  if (path == "/widget") {
    respond(msg, SOUP_STATUS_OK, "text/html; charset=utf-8", kWidgetPage);
    return;
  }
  if (path.starts_with("/where/")) {
    std::string ignored;
    if (server.http_port() == 0) server.listen_plain(&ignored);
    if (answer_site_page(msg, path, server)) return;
  }
  const char* query = g_uri_get_query(soup_server_message_get_uri(msg));
  if (auto hostile = sample_app::hostile_page(path, query ? query : "")) {
    if (hostile->isolate_opener) {
      soup_message_headers_append(soup_server_message_get_response_headers(msg),
                                  "Cross-Origin-Opener-Policy", "same-origin");
    }
    respond(msg, SOUP_STATUS_OK, "text/html; charset=utf-8", hostile->body);
    return;
  }
  frame_only_by_own_origin(msg);
  if (sample_app::answer_later_navigation_page(msg, path, server.port())) return;
  if (server.answer_sign_in(msg, path)) return;
  if (server.answer_fault(msg)) return;
  if (path == "/set-cookies") {
    // The defaults of many frameworks, the cross-site-request-forgery token's among them.
    for (const char* cookie : {"sample_lax=lax; Path=/; Max-Age=31536000; Secure; SameSite=Lax",
                               "sample_strict=strict; Path=/; Max-Age=31536000; Secure; "
                               "SameSite=Strict"}) {
      soup_message_headers_append(soup_server_message_get_response_headers(msg), "Set-Cookie",
                                  cookie);
    }
    respond(msg, SOUP_STATUS_OK, "text/plain; charset=utf-8", "set\n");
  } else if (path == "/") {
    const char* header =
        soup_message_headers_get_one(soup_server_message_get_request_headers(msg), "Cookie");
    const auto session = header ? cookie_value(header, "sample_session") : std::nullopt;
    const bool has_cookie = session && !session->empty();
    if (!has_cookie) {
      // SameSite=None and Secure: the page lives in a frame of another origin.
      const std::string set_cookie =
          "sample_session=" + random_hex(16) + "; Path=/; Max-Age=31536000; Secure; SameSite=None";
      soup_message_headers_append(soup_server_message_get_response_headers(msg), "Set-Cookie",
                                  set_cookie.c_str());
    }
    respond(msg, SOUP_STATUS_OK, "text/html; charset=utf-8", main_page(has_cookie));
  } else if (path == "/soak") {
    respond(msg, SOUP_STATUS_OK, "text/html; charset=utf-8",
            page_head("Busy") + std::string(sample_app::kSoakPage) + std::string(kScript) +
                "</body>\n</html>\n");
  } else if (path == "/page2") {
    respond(msg, SOUP_STATUS_OK, "text/html; charset=utf-8", second_page());
  } else if (path == "/cookie") {
    // Sets the one cookie the query names (?name=value), as each step of a login may.
    const char* query = g_uri_get_query(soup_server_message_get_uri(msg));
    const std::string_view pair = query ? query : "";
    if (pair.find('=') == std::string_view::npos ||
        pair.find_first_not_of(
            "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_=") !=
            std::string_view::npos) {
      respond(msg, SOUP_STATUS_BAD_REQUEST, "text/plain; charset=utf-8", "bad cookie\n");
      return;
    }
    const std::string set_cookie =
        std::string(pair) + "; Path=/; Max-Age=31536000; Secure; SameSite=None";
    soup_message_headers_append(soup_server_message_get_response_headers(msg), "Set-Cookie",
                                set_cookie.c_str());
    respond(msg, SOUP_STATUS_OK, "text/plain; charset=utf-8", "set\n");
  } else if (auto own = sample_app::own_window_page(path, signed_in(msg))) {
    respond(msg, SOUP_STATUS_OK, "text/html; charset=utf-8",
            page_head("New windows") + *own + (path == "/own/opener" ? std::string(kScript) : "") +
                "</body>\n</html>\n");
  } else if (auto typing = sample_app::typing_page(path)) {
    respond(msg, SOUP_STATUS_OK, "text/html; charset=utf-8",
            page_head("Typing") + *typing + std::string(kScript) + "</body>\n</html>\n");
  } else if (auto bench = sample_app::interaction_page(path)) {
    respond(msg, SOUP_STATUS_OK, "text/html; charset=utf-8", *bench);
  } else if (auto page = sample_app::navigation_page(path)) {
    respond(msg, SOUP_STATUS_OK, "text/html; charset=utf-8",
            page_head(path == "/signin" ? "Sign in" : "Links") + *page +
                (path == "/signin" ? "" : std::string(kScript)) + "</body>\n</html>\n");
  } else {
    respond(msg, SOUP_STATUS_NOT_FOUND, "text/plain; charset=utf-8", "not found\n");
  }
}

gboolean on_signal_cb(gpointer loop) {
  g_main_loop_quit(static_cast<GMainLoop*>(loop));
  return G_SOURCE_CONTINUE;
}

int usage() {
  std::fputs("usage: sample_app --cert PEM --key PEM [--port N] [--static DIR]\n", stderr);
  return 2;
}

}  // namespace
}  // namespace sample_app

int main(int argc, char** argv) {
  using namespace sample_app;
  std::string cert_path;
  std::string key_path;
  std::string static_root;
  guint16 port = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (i + 1 >= argc) return usage();
    const std::string_view value = argv[++i];
    if (arg == "--cert") {
      cert_path = value;
    } else if (arg == "--key") {
      key_path = value;
    } else if (arg == "--static") {
      static_root = value;
    } else if (arg == "--port") {
      const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), port);
      if (ec != std::errc() || end != value.data() + value.size()) return usage();
    } else {
      return usage();
    }
  }
  if (cert_path.empty() || key_path.empty()) return usage();

  // Whoever reads our events may go away first; that must not kill the server mid-write.
  std::signal(SIGPIPE, SIG_IGN);

  GError* raw = nullptr;
  ObjectPtr<GTlsCertificate> cert(
      g_tls_certificate_new_from_files(cert_path.c_str(), key_path.c_str(), &raw));
  if (!cert) {
    ErrorPtr error(raw);
    std::fprintf(stderr, "sample_app: %s\n", error->message);
    return 1;
  }
  ObjectPtr<SoupServer> server(static_cast<SoupServer*>(g_object_new(
      SOUP_TYPE_SERVER, "tls-certificate", cert.get(), "server-header", "sample-app", nullptr)));

  LoopPtr loop(g_main_loop_new(nullptr, FALSE));
  Server app(std::move(server), port, loop.get(), &answer_page);
  if (!static_root.empty()) app.serve_folder(static_root);
  std::string error;
  if (!app.listen(&error)) {
    std::fprintf(stderr, "sample_app: cannot listen on 127.0.0.1:%u: %s\n", port, error.c_str());
    return 1;
  }
  const guint term = g_unix_signal_add(SIGTERM, on_signal_cb, loop.get());
  const guint intr = g_unix_signal_add(SIGINT, on_signal_cb, loop.get());
  {
    CommandReader reader(&app, loop.get());
    emit("ready " + std::to_string(app.port()));
    g_main_loop_run(loop.get());
  }
  g_source_remove(term);
  g_source_remove(intr);
  return 0;
}
