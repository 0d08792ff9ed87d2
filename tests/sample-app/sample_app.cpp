// The sample remote application: an https server on 127.0.0.1 that the tests and the demo put
// in the frame. Steered by one command per line on stdin, it reports what happens as one event
// per line on stdout:
//
//   stdin:  mode serve | mode hold | mode slow <ms> | mode refuse
//           fault none | status <code> | cut | redirect-loop | xfo-deny | frame-ancestors-none
//                                      how the application's pages fail (control requests
//                                      never do): an error status with its page, the
//                                      connection closed half way through the page, redirects
//                                      that go round, a refusal to be framed
//           signed-out off | https | hold | http | loop
//                                      / without the sign-in cookie goes to the provider
//                                      (sign_in_pages.h): on https, returning after a second;
//                                      never returning; over plain http; or returning at once
//                                      to a /signed-in that loads once and then sends the
//                                      next visit to the provider again, and so on
//           home <path>                / is answered as <path> is (e.g. /soak, soak_page.h; or
//                                      / again)
//           run <id> <javascript>      queue a script for the page to run
//           quit
//   stdout: ready <port>
//           ok mode <name>
//           ok signed-out <variant>
//           ok home <path>
//           request <METHOD> <path> cookie=<Cookie header or ->
//           log <text>                 the page posted to /__control/log
//           result <id> {"ok":...,"value":...}
//           error <text>
//
// The page long-polls /__control/next for scripts and posts their outcome to
// /__control/result. Those control requests are answered whatever the mode, except in refuse.
// Files to download are served as sample_downloads.h describes. Its pages may be framed only by
// pages of their own origin (X-Frame-Options and frame-ancestors), but for /widget, a page for a
// frame of another origin, and the hostile pages of hostile_popup_pages.h; /set-cookies sets a
// SameSite=Lax and a SameSite=Strict cookie. The pages for the new windows it opens are
// own_window_pages.h's.
// With --static DIR, the application's pages are DIR's files instead (sample_static.h). Pages of
// some other site are under /where/ (site_pages.h). The interaction benchmark's pages are under
// /bench/ (interaction_pages.h).

#include <gio/gunixinputstream.h>
#include <glib-unix.h>
#include <libsoup/soup.h>
#include <poll.h>

#include <algorithm>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <deque>
#include <list>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include "hostile_popup_pages.h"
#include "interaction_pages.h"
#include "later_navigation_pages.h"
#include "navigation_pages.h"
#include "own_window_pages.h"
#include "sample_downloads.h"
#include "sample_static.h"
#include "shell/glib/handles.h"
#include "sign_in_pages.h"
#include "site_pages.h"
#include "soak_page.h"
#include "typing_pages.h"

namespace {

using namespace std::string_literals;
using namespace std::string_view_literals;

template <typename T>
using ObjectPtr = shell::glib::Owned<T, g_object_unref>;

template <typename T>
ObjectPtr<T> take_ref(T* p) {
  return ObjectPtr<T>(static_cast<T*>(g_object_ref(p)));
}

using shell::glib::BytesPtr;
using shell::glib::ErrorPtr;
using LoopPtr = shell::glib::Owned<GMainLoop, g_main_loop_unref>;
using CharsPtr = shell::glib::GCharPtr;

constexpr guint kPollIdleMs = 10'000;

// Events are read line by line by another process, so every one is flushed at once and never
// spans lines.
void emit(std::string_view line) {
  std::string out;
  out.reserve(line.size() + 1);
  for (char c : line) out += (c == '\n' || c == '\r') ? ' ' : c;
  out += '\n';
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fflush(stdout);
}

std::string dump(const nlohmann::json& j) {
  // Scripts and their results may carry bytes that are not UTF-8; replace rather than throw.
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

std::optional<std::string_view> cookie_value(std::string_view header, std::string_view name) {
  while (!header.empty()) {
    const auto end = header.find(';');
    const auto item = trim(header.substr(0, end));
    const auto eq = item.find('=');
    if (eq != std::string_view::npos && trim(item.substr(0, eq)) == name) {
      return trim(item.substr(eq + 1));
    }
    if (end == std::string_view::npos) break;
    header.remove_prefix(end + 1);
  }
  return std::nullopt;
}

std::string random_hex(size_t bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::random_device random;
  std::string out;
  for (size_t i = 0; i < bytes; ++i) {
    const auto b = random() & 0xff;
    out += kDigits[b >> 4];
    out += kDigits[b & 0xf];
  }
  return out;
}

std::string body_text(SoupServerMessage* msg) {
  BytesPtr bytes(soup_message_body_flatten(soup_server_message_get_request_body(msg)));
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes.get(), &size));
  return data ? std::string(data, size) : std::string();
}

// While a message is paused libsoup does not read its connection, so a page that went away
// (reload, navigation) is only noticed here, by asking the socket whether the peer hung up.
bool peer_still_there(SoupServerMessage* msg) {
  GSocket* socket = soup_server_message_get_socket(msg);
  if (!socket) return false;
  pollfd p{g_socket_get_fd(socket), POLLIN | POLLRDHUP, 0};
  if (::poll(&p, 1, 0) < 0) return true;
  return (p.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) == 0;
}

void respond(SoupServerMessage* msg, guint status, std::string_view type = {},
             std::string_view body = {}) {
  soup_message_headers_replace(soup_server_message_get_response_headers(msg), "Cache-Control",
                               "no-store");
  if (type.empty()) {
    soup_server_message_set_status(msg, status, nullptr);
    return;
  }
  const std::string content_type(type);
  soup_server_message_set_response(msg, content_type.c_str(), SOUP_MEMORY_COPY, body.data(),
                                   body.size());
  soup_server_message_set_status(msg, status, nullptr);
}

constexpr std::string_view kStyle = R"(<style>
:root { color-scheme: dark; }
body { margin: 0; background: #1d1e21; color: #e3e3e6;
       font: 15px/1.5 system-ui, sans-serif; }
main { max-width: 40rem; margin: 3rem auto; padding: 0 1.5rem; }
h1 { font-weight: 600; font-size: 1.6rem; margin: 0 0 .5rem; }
#status { display: inline-block; padding: .15rem .6rem; border-radius: 1rem;
          background: #2e3035; color: #b9bcc4; }
.actions { display: flex; gap: .6rem; margin: 1.5rem 0; }
button { font: inherit; color: inherit; background: #34363c; border: 1px solid #4a4d55;
         border-radius: .4rem; padding: .4rem 1rem; cursor: pointer; }
button:hover { background: #3e4148; }
a { color: #8fb4ff; }
dl { display: grid; grid-template-columns: max-content 1fr; gap: .3rem 1.2rem; }
dt { color: #9a9da5; }
dd { margin: 0; font-family: ui-monospace, monospace; }
</style>
)";

// Shared by both pages: the buttons, the local storage counter, and the control loop that lets
// tests drive a loaded page.
constexpr std::string_view kScript = R"(<script>
"use strict";
(() => {
  const $ = (id) => document.getElementById(id);
  const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  // keepalive lets a request outlive the page, e.g. when a script navigates it away.
  const post = (path, body, type) => fetch(path, {
    method: "POST", body, keepalive: true, headers: {"Content-Type": type}});
  const log = (text) => post("/__control/log", String(text), "text/plain").catch(() => {});

  const actions = [
    ["minimize", "minimize"],
    ["close", "close"],
    ["open-url", {type: "openUrl", url: "https://example.org/opened-from-sample"}],
  ];
  for (const [id, message] of actions) {
    const button = $(id);
    if (!button) continue;
    button.addEventListener("click", () => {
      parent.postMessage(message, "*");
      $("last-message").textContent = JSON.stringify(message);
      log("sent " + JSON.stringify(message));
    });
  }
  window.addEventListener("message", (event) => log("message " + JSON.stringify(event.data)));

  let visits = null;
  if ($("storage")) {
    try {
      visits = (parseInt(localStorage.getItem("sample-visits"), 10) || 0) + 1;
      localStorage.setItem("sample-visits", String(visits));
      $("storage").textContent = String(visits);
    } catch (e) {
      $("storage").textContent = "unavailable: " + e;
    }
  }

  const AsyncFunction = (async () => {}).constructor;
  async function run(command) {
    let ok = true;
    let value;
    try {
      value = await new AsyncFunction(command.js)();
    } catch (e) {
      ok = false;
      value = String(e);
    }
    let body;
    try {
      body = JSON.stringify({id: command.id, ok, value: value === undefined ? null : value});
    } catch (e) {
      body = JSON.stringify({id: command.id, ok, value: String(value)});
    }
    try {
      await post("/__control/result", body, "application/json");
    } catch (e) {
      log("result " + command.id + " not delivered: " + e);
    }
  }
  async function poll() {
    for (;;) {
      try {
        const response = await fetch("/__control/next", {cache: "no-store"});
        if (response.status === 200) {
          run(await response.json());
          continue;
        }
        if (response.status === 204) continue;
      } catch (e) {
        // The server may be refusing or restarting; try again shortly.
      }
      await sleep(500);
    }
  }

  // Started only once loaded: a pending long poll must never hold up the load event.
  window.addEventListener("load", () => {
    $("status").textContent = "ready";
    const cookie = $("cookie") ? " cookie=" + $("cookie").textContent : "";
    log("load " + location.pathname + (visits === null ? "" : " visits=" + visits) + cookie);
    poll();
    // For the benchmarks' start-up phases: this document's navigation record and, when the page
    // that frames it is of this origin, that page's, each with its start on the wall clock.
    setTimeout(() => {
      const record = (w) => {
        const entry = w.performance.getEntriesByType("navigation")[0];
        return {timeOrigin: w.performance.timeOrigin, ...(entry ? entry.toJSON() : {})};
      };
      const timing = {frame: record(window)};
      try {
        if (parent !== window) timing.parent = record(parent);
      } catch (e) {
        // A page of another origin frames this one.
      }
      log("timing " + JSON.stringify(timing));
    }, 0);
  });
})();
</script>
)";

std::string page_head(std::string_view title) {
  std::string out = R"(<!doctype html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<link rel="icon" href="data:,">
<title>)";
  out += title;
  out += "</title>\n";
  out += kStyle;
  out += "</head>\n";
  return out;
}

// A page for a frame of another origin inside the application (an advertisement, a widget): it
// runs each script that its parent posts it ({run, id}) and posts back {widget: {id, ok, value}}.
constexpr std::string_view kWidgetPage = R"(<!doctype html>
<html lang="en">
<head><meta charset="utf-8"><title>Widget</title></head>
<body>
<script>
"use strict";
(() => {
  const AsyncFunction = (async () => {}).constructor;
  window.addEventListener("message", async (event) => {
    const data = event.data;
    if (event.source !== parent || !data || typeof data.run !== "string") return;
    let ok = true;
    let value;
    try {
      value = await new AsyncFunction(data.run)();
    } catch (e) {
      ok = false;
      value = String(e);
    }
    parent.postMessage({widget: {id: data.id, ok, value: value === undefined ? null : value}}, "*");
  });
  parent.postMessage({widget: "ready"}, "*");
})();
</script>
</body>
</html>
)";

// As many web frameworks send by default: framed only by pages of the application's own origin.
void frame_only_by_own_origin(SoupServerMessage* msg) {
  SoupMessageHeaders* headers = soup_server_message_get_response_headers(msg);
  soup_message_headers_replace(headers, "X-Frame-Options", "SAMEORIGIN");
  soup_message_headers_replace(headers, "Content-Security-Policy", "frame-ancestors 'self'");
}

std::string main_page(bool has_cookie) {
  std::string out = page_head("Sample remote application");
  out += R"(<body>
<main>
<h1>Sample remote application</h1>
<p id="status" role="status">loading</p>
<div class="actions">
<button id="minimize" type="button">Minimize</button>
<button id="close" type="button">Close</button>
<button id="open-url" type="button">Open URL</button>
</div>
<p><a id="blank-link" href="https://example.org/new-window" target="_blank">Open in a new window</a>
&middot; <a id="page2-link" href="/page2">Second page</a></p>
<dl>
<dt>Session cookie</dt><dd id="cookie">)";
  out += has_cookie ? "present" : "absent";
  out += R"(</dd>
<dt>Visits</dt><dd id="storage">unknown</dd>
<dt>Last message</dt><dd id="last-message">none</dd>
</dl>
</main>
)";
  out += kScript;
  out += "</body>\n</html>\n";
  return out;
}

std::string second_page() {
  std::string out = page_head("Sample remote application: second page");
  out += R"(<body>
<main>
<h1>Second page</h1>
<p id="status" role="status">loading</p>
<p><a id="home-link" href="/">Back to the start</a></p>
<dl><dt>Last message</dt><dd id="last-message">none</dd></dl>
</main>
)";
  out += kScript;
  out += "</body>\n</html>\n";
  return out;
}

enum class Mode { kServe, kHold, kSlow, kRefuse };

// Knows a connection without keeping it open.
struct WeakSocket {
  explicit WeakSocket(GSocket* socket) { g_weak_ref_init(&ref, socket); }
  WeakSocket(const WeakSocket&) = delete;
  WeakSocket& operator=(const WeakSocket&) = delete;
  ~WeakSocket() { g_weak_ref_clear(&ref); }
  GWeakRef ref;
};

class App;

// A paused request: a page held or delayed by the mode, or a long poll waiting for a script.
struct Parked {
  enum class Kind { kHeld, kDelayed, kPoll };

  Parked(App* app, Kind kind, SoupServerMessage* msg) : app(app), kind(kind), msg(take_ref(msg)) {}
  Parked(const Parked&) = delete;
  Parked& operator=(const Parked&) = delete;
  ~Parked() {
    if (timer) g_source_remove(timer);
    for (gulong id : handlers) g_signal_handler_disconnect(msg.get(), id);
  }

  App* app;
  Kind kind;
  ObjectPtr<SoupServerMessage> msg;
  gulong handlers[2] = {};
  guint timer = 0;
};

class App {
 public:
  App(ObjectPtr<SoupServer> server, guint16 port, GMainLoop* loop)
      : server_(std::move(server)), port_(port), loop_(loop) {
    soup_server_add_handler(server_.get(), nullptr, &App::on_request_cb, this, nullptr);
    g_signal_connect(server_.get(), "request-started", G_CALLBACK(&App::on_request_started_cb),
                     this);
  }
  App(const App&) = delete;
  App& operator=(const App&) = delete;
  ~App() = default;

  void serve_folder(std::string root) { static_root_ = std::move(root); }

  guint16 port() const { return port_; }

  bool listen(std::string* error) {
    ObjectPtr<GSocketAddress> address(g_inet_socket_address_new_from_string("127.0.0.1", port_));
    GError* raw = nullptr;
    if (!soup_server_listen(server_.get(), address.get(), SOUP_SERVER_LISTEN_HTTPS, &raw)) {
      ErrorPtr e(raw);
      *error = e->message;
      return false;
    }
    listening_ = true;
    // With port 0 the kernel chose one; keep it so that refusing and serving again reuses it.
    GSList* sockets = soup_server_get_listeners(server_.get());
    for (GSList* s = sockets; s && port_ == 0; s = s->next) {
      ObjectPtr<GSocketAddress> local(g_socket_get_local_address(G_SOCKET(s->data), nullptr));
      if (local) port_ = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(local.get()));
    }
    g_slist_free(sockets);
    return true;
  }

  void on_command(std::string_view line) {
    line = trim(line);
    if (line.empty()) return;
    const auto space = line.find(' ');
    const auto verb = line.substr(0, space);
    const auto rest = space == std::string_view::npos ? ""sv : trim(line.substr(space + 1));
    if (verb == "mode") {
      set_mode(rest);
    } else if (verb == "fault") {
      set_fault(rest);
    } else if (verb == "signed-out") {
      set_signed_out(rest);
    } else if (verb == "home") {
      if (!rest.starts_with('/')) {
        emit("error home needs a path");
        return;
      }
      home_ = std::string(rest);
      emit("ok home " + home_);
    } else if (verb == "run") {
      const auto id_end = rest.find(' ');
      const auto id = rest.substr(0, id_end);
      if (id.empty()) {
        emit("error run needs an id");
        return;
      }
      const auto js = id_end == std::string_view::npos ? ""sv : rest.substr(id_end + 1);
      queue_.push_back(dump({{"id", id}, {"js", js}}));
      deliver();
    } else if (verb == "quit") {
      g_main_loop_quit(loop_);
    } else {
      emit("error unknown command: " + std::string(line));
    }
  }

 private:
  static void on_request_cb(SoupServer*, SoupServerMessage* msg, const char*, GHashTable*,
                            gpointer self) {
    try {
      static_cast<App*>(self)->on_request(msg);
    } catch (const std::exception& e) {
      emit("error "s.append(e.what()));
      soup_server_message_set_status(msg, SOUP_STATUS_INTERNAL_SERVER_ERROR, nullptr);
    }
  }

  static void on_parked_gone_cb(SoupServerMessage*, gpointer data) {
    auto* parked = static_cast<Parked*>(data);
    parked->app->unpark(parked);
  }

  static gboolean on_parked_timer_cb(gpointer data) {
    auto* parked = static_cast<Parked*>(data);
    parked->timer = 0;
    try {
      parked->app->on_timer(parked);
    } catch (const std::exception& e) {
      emit("error "s.append(e.what()));
    }
    return G_SOURCE_REMOVE;
  }

  void set_mode(std::string_view args) {
    const auto space = args.find(' ');
    const auto name = args.substr(0, space);
    Mode mode;
    if (name == "serve") {
      mode = Mode::kServe;
    } else if (name == "hold") {
      mode = Mode::kHold;
    } else if (name == "refuse") {
      mode = Mode::kRefuse;
    } else if (name == "slow") {
      const auto ms = space == std::string_view::npos ? ""sv : trim(args.substr(space + 1));
      guint value = 0;
      const auto [end, ec] = std::from_chars(ms.data(), ms.data() + ms.size(), value);
      if (ms.empty() || ec != std::errc() || end != ms.data() + ms.size()) {
        emit("error mode slow needs a delay in milliseconds");
        return;
      }
      mode = Mode::kSlow;
      slow_ms_ = value;
    } else {
      emit("error unknown mode: " + std::string(args));
      return;
    }

    if (mode == Mode::kRefuse) {
      refuse();
    } else if (!listening_) {
      std::string error;
      if (!listen(&error)) {
        emit("error listen: " + error);
        return;
      }
    }
    mode_ = mode;
    if (mode_ == Mode::kServe || mode_ == Mode::kSlow) release_held();
    emit("ok mode " + std::string(name));
  }

  void set_fault(std::string_view args) {
    args = trim(args);
    if (args.starts_with("status ")) {
      int code = 0;
      const auto digits = trim(args.substr(7));
      const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), code);
      if (ec != std::errc() || end != digits.data() + digits.size() || code < 100 || code > 599) {
        emit("error fault status needs an HTTP status");
        return;
      }
      fault_status_ = code;
    } else if (args == "none" || args == "cut" || args == "redirect-loop" || args == "xfo-deny" ||
               args == "frame-ancestors-none") {
      fault_status_ = 0;
    } else {
      emit("error unknown fault: " + std::string(args));
      return;
    }
    fault_ = std::string(args.substr(0, args.find(' ')));
    emit("ok fault " + fault_);
  }

  void set_signed_out(std::string_view variant) {
    if (variant != "off" && variant != "https" && variant != "hold" && variant != "http" &&
        variant != "loop") {
      emit("error unknown signed-out variant: " + std::string(variant));
      return;
    }
    if (variant == "http" && http_port_ == 0) {
      std::string error;
      if (!listen_plain(&error)) {
        emit("error listen: " + error);
        return;
      }
    }
    signed_out_ = std::string(variant);
    emit("ok signed-out " + signed_out_);
  }

  // A plain-http port beside the https one, for a provider that is not on https.
  bool listen_plain(std::string* error) {
    ObjectPtr<GSocketAddress> address(g_inet_socket_address_new_from_string("127.0.0.1", 0));
    GError* raw = nullptr;
    if (!soup_server_listen(server_.get(), address.get(), static_cast<SoupServerListenOptions>(0),
                            &raw)) {
      ErrorPtr e(raw);
      *error = e->message;
      return false;
    }
    GSList* sockets = soup_server_get_listeners(server_.get());
    for (GSList* s = sockets; s; s = s->next) {
      ObjectPtr<GSocketAddress> local(g_socket_get_local_address(G_SOCKET(s->data), nullptr));
      const guint16 port =
          local ? g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(local.get())) : 0;
      if (port != port_) http_port_ = port;
    }
    g_slist_free(sockets);
    return http_port_ != 0;
  }

  // The provider's address for a signed-out visit, with the application's return address.
  std::string provider_url() const {
    const std::string back = "https%3A%2F%2F127.0.0.1%3A" + std::to_string(port_) + "%2Fsigned-in";
    const std::string origin = signed_out_ == "http"
                                   ? "http://localhost:" + std::to_string(http_port_)
                                   : "https://localhost:" + std::to_string(port_);
    return origin + "/provider?return=" + back;
  }

  // Whether the sign-in answered the page request.
  bool answer_sign_in(SoupServerMessage* msg, std::string_view path) {
    SoupMessageHeaders* headers = soup_server_message_get_response_headers(msg);
    if (path == "/provider") {
      // As identity providers do: never in a frame. X-Frame-Options alone, which is enough.
      soup_message_headers_remove(headers, "Content-Security-Policy");
      soup_message_headers_replace(headers, "X-Frame-Options", "DENY");
      const int after = signed_out_ == "hold" ? -1 : signed_out_ == "loop" ? 0 : 1000;
      respond(
          msg, SOUP_STATUS_OK, "text/html; charset=utf-8",
          page_head("Sample sign-in") + sample_app::provider_page(after) + "</body>\n</html>\n");
      return true;
    }
    if (path == "/redirect") {
      // Sends the browser on to the address after "to=" in the query, as a sign-in's first step.
      const char* query = g_uri_get_query(soup_server_message_get_uri(msg));
      const std::string_view to = query ? std::string_view(query) : "";
      if (!to.starts_with("to=")) return false;
      soup_server_message_set_redirect(msg, SOUP_STATUS_FOUND, std::string(to.substr(3)).c_str());
      return true;
    }
    if (path == "/signed-in" && signed_out_ == "loop") {
      // An application that loses the session it was just given: its page loads where the
      // provider sent the browser, and the next visit is sent to the provider again.
      loop_returned_ = !loop_returned_;
      if (loop_returned_) {
        respond(msg, SOUP_STATUS_OK, "text/html; charset=utf-8",
                page_head("Signed in") + "<body><p>Signed in</p></body>\n</html>\n");
      } else {
        soup_server_message_set_redirect(msg, SOUP_STATUS_FOUND, provider_url().c_str());
      }
      return true;
    }
    if (path == "/signed-in") {
      const std::string set_cookie = std::string(sample_app::kSignedInCookie) + "=" +
                                     random_hex(16) +
                                     "; Path=/; Max-Age=31536000; Secure; SameSite=Lax";
      soup_message_headers_append(headers, "Set-Cookie", set_cookie.c_str());
      soup_server_message_set_redirect(msg, SOUP_STATUS_FOUND, "/");
      return true;
    }
    if (path == "/" && signed_out_ != "off") {
      const char* header =
          soup_message_headers_get_one(soup_server_message_get_request_headers(msg), "Cookie");
      if (header && cookie_value(header, sample_app::kSignedInCookie)) return false;
      soup_server_message_set_redirect(msg, SOUP_STATUS_FOUND, provider_url().c_str());
      return true;
    }
    return false;
  }

  // Whether the request carries the cookie that the sign-in sets.
  static bool signed_in(SoupServerMessage* msg) {
    const char* header =
        soup_message_headers_get_one(soup_server_message_get_request_headers(msg), "Cookie");
    return header && cookie_value(header, sample_app::kSignedInCookie);
  }

  // Whether a page of site_pages.h answered the request.
  bool answer_site_page(SoupServerMessage* msg, std::string_view path) {
    const auto page = sample_app::site_page(path, port_, http_port_);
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

  // Whether the fault answered the page request.
  bool answer_fault(SoupServerMessage* msg) {
    const std::string_view path = g_uri_get_path(soup_server_message_get_uri(msg));
    if (fault_ == "status") {
      respond(msg, static_cast<guint>(fault_status_), "text/html; charset=utf-8",
              "<!doctype html><title>Error</title><h1>Error " + std::to_string(fault_status_) +
                  "</h1>\n");
      return true;
    }
    if (fault_ == "redirect-loop") {
      soup_server_message_set_redirect(msg, SOUP_STATUS_FOUND, path == "/loop" ? "/" : "/loop");
      return true;
    }
    if (fault_ == "xfo-deny") {
      // Alone: a frame-ancestors rule would take its place.
      SoupMessageHeaders* headers = soup_server_message_get_response_headers(msg);
      soup_message_headers_remove(headers, "Content-Security-Policy");
      soup_message_headers_replace(headers, "X-Frame-Options", "DENY");
    } else if (fault_ == "frame-ancestors-none") {
      soup_message_headers_replace(soup_server_message_get_response_headers(msg),
                                   "Content-Security-Policy", "frame-ancestors 'none'");
    } else if (fault_ == "cut") {
      // Half a page, then the connection ends: the headers promise more than ever comes.
      GIOStream* stream = soup_server_message_steal_connection(msg);
      if (!stream) return false;
      ObjectPtr<GIOStream> owned(stream);
      const std::string half =
          "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n"
          "Content-Length: 100000\r\nConnection: close\r\n\r\n"
          "<!doctype html><title>Half</title><h1>Half a page";
      g_output_stream_write_all(g_io_stream_get_output_stream(stream), half.data(), half.size(),
                                nullptr, nullptr, nullptr);
      g_io_stream_close(stream, nullptr, nullptr);
      return true;
    }
    return false;
  }

  void refuse() {
    if (!listening_) return;
    soup_server_disconnect(server_.get());
    listening_ = false;
    // soup_server_disconnect() does not end every connection (one whose request was on its way
    // went on being served), so each is also shut down underneath libsoup.
    for (auto& weak : connections_) {
      ObjectPtr<GSocket> socket(static_cast<GSocket*>(g_weak_ref_get(&weak.ref)));
      if (socket) g_socket_shutdown(socket.get(), TRUE, TRUE, nullptr);
    }
    connections_.clear();
    // Their requests died with them; whatever libsoup did not report is dropped.
    parked_.clear();
  }

  static void on_request_started_cb(SoupServer*, SoupServerMessage* msg, gpointer self) {
    try {
      static_cast<App*>(self)->on_request_started(msg);
    } catch (const std::exception& e) {
      emit("error "s.append(e.what()));
    }
  }

  // Every request start passes here, the first one of a connection as soon as its TLS handshake
  // is done, so this is where connections are learned, and refused while refusing.
  void on_request_started(SoupServerMessage* msg) {
    GSocket* socket = soup_server_message_get_socket(msg);
    if (!socket) return;
    if (!listening_) {
      g_socket_shutdown(socket, TRUE, TRUE, nullptr);
      return;
    }
    connections_.remove_if([socket](WeakSocket& weak) {
      ObjectPtr<GSocket> known(static_cast<GSocket*>(g_weak_ref_get(&weak.ref)));
      return !known || known.get() == socket;
    });
    connections_.emplace_back(socket);
  }

  void on_request(SoupServerMessage* msg) {
    if (!listening_) {
      // Read before its connection was shut down; there is nobody left to answer.
      soup_server_message_set_status(msg, SOUP_STATUS_SERVICE_UNAVAILABLE, nullptr);
      return;
    }
    const std::string path = g_uri_get_path(soup_server_message_get_uri(msg));
    if (path.starts_with("/__control/")) {
      on_control(msg, path);
      return;
    }
    const char* cookie =
        soup_message_headers_get_one(soup_server_message_get_request_headers(msg), "Cookie");
    emit("request "s.append(soup_server_message_get_method(msg))
             .append(" ")
             .append(path)
             .append(" cookie=")
             .append(cookie ? cookie : "-"));
    switch (mode_) {
      case Mode::kHold:
        park(msg, Parked::Kind::kHeld);
        return;
      case Mode::kSlow:
        park(msg, Parked::Kind::kDelayed, slow_ms_);
        return;
      case Mode::kServe:
      case Mode::kRefuse:  // not listening, handled above
        answer_page(msg);
        return;
    }
  }

  void answer_page(SoupServerMessage* msg) {
    if (!static_root_.empty()) {
      frame_only_by_own_origin(msg);
      sample::answer_static(msg, static_root_);
      return;
    }
    if (sample::answer_download(msg)) return;
    std::string_view path = g_uri_get_path(soup_server_message_get_uri(msg));
    if (path == "/") path = home_;
    if (path == "/widget") {
      respond(msg, SOUP_STATUS_OK, "text/html; charset=utf-8", kWidgetPage);
      return;
    }
    if (path.starts_with("/where/")) {
      std::string ignored;
      if (http_port_ == 0) listen_plain(&ignored);
      if (answer_site_page(msg, path)) return;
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
    if (sample_app::answer_later_navigation_page(msg, path, port_)) return;
    if (answer_sign_in(msg, path)) return;
    if (answer_fault(msg)) return;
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
        const std::string set_cookie = "sample_session=" + random_hex(16) +
                                       "; Path=/; Max-Age=31536000; Secure; SameSite=None";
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
              page_head("New windows") + *own +
                  (path == "/own/opener" ? std::string(kScript) : "") + "</body>\n</html>\n");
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

  void on_control(SoupServerMessage* msg, std::string_view path) {
    const std::string_view method = soup_server_message_get_method(msg);
    if (path == "/__control/next" && method == "GET") {
      if (queue_.empty()) {
        park(msg, Parked::Kind::kPoll, kPollIdleMs);
      } else {
        respond(msg, SOUP_STATUS_OK, "application/json", queue_.front());
        queue_.pop_front();
      }
    } else if (path == "/__control/result" && method == "POST") {
      const auto result = nlohmann::json::parse(body_text(msg), nullptr, false);
      if (result.is_discarded() || !result.is_object() || !result.contains("id")) {
        emit("error malformed result");
        respond(msg, SOUP_STATUS_BAD_REQUEST);
        return;
      }
      const auto& id = result["id"];
      const nlohmann::json outcome = {{"ok", result.value("ok", false)},
                                      {"value", result.value("value", nlohmann::json())}};
      emit("result " + (id.is_string() ? id.get<std::string>() : dump(id)) + " " + dump(outcome));
      respond(msg, SOUP_STATUS_NO_CONTENT);
    } else if (path == "/__control/log" && method == "POST") {
      emit("log " + body_text(msg));
      respond(msg, SOUP_STATUS_NO_CONTENT);
    } else {
      respond(msg, SOUP_STATUS_NOT_FOUND);
    }
  }

  // Held requests wait for a mode change; the others are answered after delay_ms.
  void park(SoupServerMessage* msg, Parked::Kind kind, guint delay_ms = 0) {
    auto parked = std::make_unique<Parked>(this, kind, msg);
    soup_server_message_pause(msg);
    parked->handlers[0] =
        g_signal_connect(msg, "finished", G_CALLBACK(&App::on_parked_gone_cb), parked.get());
    parked->handlers[1] =
        g_signal_connect(msg, "disconnected", G_CALLBACK(&App::on_parked_gone_cb), parked.get());
    if (kind != Parked::Kind::kHeld) {
      parked->timer = g_timeout_add(delay_ms, &App::on_parked_timer_cb, parked.get());
    }
    parked_.push_back(std::move(parked));
  }

  // Drops the bookkeeping of a parked request and hands back the message, still paused.
  ObjectPtr<SoupServerMessage> unpark(Parked* parked) {
    auto it = std::find_if(parked_.begin(), parked_.end(),
                           [parked](const auto& p) { return p.get() == parked; });
    if (it == parked_.end()) return nullptr;
    auto msg = take_ref((*it)->msg.get());
    parked_.erase(it);
    return msg;
  }

  void on_timer(Parked* parked) {
    const auto kind = parked->kind;
    auto msg = unpark(parked);
    if (!msg) return;
    if (kind == Parked::Kind::kPoll) {
      respond(msg.get(), SOUP_STATUS_NO_CONTENT);
    } else {
      answer_page(msg.get());
    }
    soup_server_message_unpause(msg.get());
  }

  void release_held() {
    std::list<Parked*> held;
    for (const auto& p : parked_) {
      if (p->kind == Parked::Kind::kHeld) held.push_back(p.get());
    }
    for (Parked* p : held) {
      if (mode_ == Mode::kSlow) {
        p->kind = Parked::Kind::kDelayed;
        p->timer = g_timeout_add(slow_ms_, &App::on_parked_timer_cb, p);
        continue;
      }
      auto msg = unpark(p);
      answer_page(msg.get());
      soup_server_message_unpause(msg.get());
    }
  }

  // Hands queued scripts to waiting polls, oldest poll first, one script each.
  void deliver() {
    while (!queue_.empty()) {
      auto it = std::find_if(parked_.begin(), parked_.end(),
                             [](const auto& p) { return p->kind == Parked::Kind::kPoll; });
      if (it == parked_.end()) return;
      auto msg = unpark(it->get());
      if (peer_still_there(msg.get())) {
        respond(msg.get(), SOUP_STATUS_OK, "application/json", queue_.front());
        queue_.pop_front();
      } else {
        // Nobody will read it; answering lets libsoup notice the closed connection.
        respond(msg.get(), SOUP_STATUS_NO_CONTENT);
      }
      soup_server_message_unpause(msg.get());
    }
  }

  ObjectPtr<SoupServer> server_;
  guint16 port_;
  GMainLoop* loop_;
  bool listening_ = false;
  Mode mode_ = Mode::kServe;
  guint slow_ms_ = 0;
  std::string fault_ = "none";
  int fault_status_ = 0;
  std::string signed_out_ = "off";
  std::string home_ = "/";
  std::string static_root_;
  guint16 http_port_ = 0;
  bool loop_returned_ = false;
  std::deque<std::string> queue_;
  std::list<WeakSocket> connections_;
  std::list<std::unique_ptr<Parked>> parked_;
};

// Reads control commands from stdin without blocking the main loop.
class CommandReader {
 public:
  CommandReader(App* app, GMainLoop* loop)
      : app_(app),
        loop_(loop),
        input_(g_unix_input_stream_new(0, FALSE)),
        stream_(g_data_input_stream_new(input_.get())),
        cancel_(g_cancellable_new()) {
    read_next();
  }
  CommandReader(const CommandReader&) = delete;
  CommandReader& operator=(const CommandReader&) = delete;
  ~CommandReader() { g_cancellable_cancel(cancel_.get()); }

 private:
  void read_next() {
    g_data_input_stream_read_line_async(stream_.get(), G_PRIORITY_DEFAULT, cancel_.get(),
                                        &CommandReader::on_line_cb, this);
  }

  static void on_line_cb(GObject* source, GAsyncResult* result, gpointer self) {
    GError* raw = nullptr;
    CharsPtr line(
        g_data_input_stream_read_line_finish(G_DATA_INPUT_STREAM(source), result, nullptr, &raw));
    ErrorPtr error(raw);
    if (error && g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) return;
    auto* reader = static_cast<CommandReader*>(self);
    if (!line) {
      if (error) emit("error stdin: "s.append(error->message));
      g_main_loop_quit(reader->loop_);
      return;
    }
    try {
      std::string_view text(line.get());
      if (text.ends_with('\r')) text.remove_suffix(1);
      reader->app_->on_command(text);
    } catch (const std::exception& e) {
      emit("error "s.append(e.what()));
    }
    reader->read_next();
  }

  App* app_;
  GMainLoop* loop_;
  ObjectPtr<GInputStream> input_;
  ObjectPtr<GDataInputStream> stream_;
  ObjectPtr<GCancellable> cancel_;
};

gboolean on_signal_cb(gpointer loop) {
  g_main_loop_quit(static_cast<GMainLoop*>(loop));
  return G_SOURCE_CONTINUE;
}

int usage() {
  std::fputs("usage: sample_app --cert PEM --key PEM [--port N] [--static DIR]\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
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
  App app(std::move(server), port, loop.get());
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
