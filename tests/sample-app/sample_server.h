// The sample application's server: https on 127.0.0.1 (and plain http beside it when a page
// asks), steered by one command per line (command_reader.h), reporting what happens as one event
// per line on stdout (sample_events.h):
//
//   commands: mode serve | mode hold | mode slow <ms> | mode refuse
//             fault none | status <code> | cut | redirect-loop | xfo-deny | frame-ancestors-none
//                                        how the application's pages fail (faults.h); control
//                                        requests never do
//             signed-out off | https | hold | http | loop
//                                        the sign-in through a provider (sign_in.h)
//             home <path>                / is answered as <path> is (e.g. /soak, soak_page.h;
//                                        or / again)
//             run <id> <javascript>      queue a script for the page to run
//             quit
//   events:   ready <port>
//             ok mode <name>
//             ok fault <name>
//             ok signed-out <variant>
//             ok home <path>
//             request <METHOD> <path> cookie=<Cookie header or ->
//             log <text>                 the page posted to /__control/log
//             result <id> {"ok":...,"value":...}
//             error <text>
//
// The page long-polls /__control/next for scripts and posts their outcome to
// /__control/result. Those control requests are answered whatever the mode, except in refuse;
// every other request goes to the route the server is made with, at once, after the delay, or
// once held requests are let go.
#pragma once

#include <libsoup/soup.h>

#include <deque>
#include <list>
#include <memory>
#include <string>
#include <string_view>

#include "faults.h"
#include "sample_http.h"
#include "sign_in.h"

namespace sample_app {

class Server;

// Answers a request for one of the application's pages.
using PageRoute = void (*)(Server& server, SoupServerMessage* msg);

namespace server_detail {

// Knows a connection without keeping it open.
struct WeakSocket {
  explicit WeakSocket(GSocket* socket) { g_weak_ref_init(&ref, socket); }
  WeakSocket(const WeakSocket&) = delete;
  WeakSocket& operator=(const WeakSocket&) = delete;
  ~WeakSocket() { g_weak_ref_clear(&ref); }
  GWeakRef ref;
};

// A paused request: a page held or delayed by the mode, or a long poll waiting for a script.
struct Parked {
  enum class Kind { kHeld, kDelayed, kPoll };

  Parked(Server* server, Kind kind, SoupServerMessage* msg)
      : server(server), kind(kind), msg(take_ref(msg)) {}
  Parked(const Parked&) = delete;
  Parked& operator=(const Parked&) = delete;
  ~Parked() {
    if (timer) g_source_remove(timer);
    for (gulong id : handlers) g_signal_handler_disconnect(msg.get(), id);
  }

  Server* server;
  Kind kind;
  ObjectPtr<SoupServerMessage> msg;
  gulong handlers[2] = {};
  guint timer = 0;
};

}  // namespace server_detail

class Server {
 public:
  Server(ObjectPtr<SoupServer> server, guint16 port, GMainLoop* loop, PageRoute pages);
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;
  ~Server() = default;

  // Serves the folder's files as the application's pages (sample_static.h).
  void serve_folder(std::string root) { static_root_ = std::move(root); }
  const std::string& static_root() const { return static_root_; }
  // The path that / is answered as.
  const std::string& home() const { return home_; }

  guint16 port() const { return port_; }
  // The plain-http port, or 0 while there is none.
  guint16 http_port() const { return http_port_; }

  bool listen(std::string* error);
  // A plain-http port beside the https one, for a provider that is not on https.
  bool listen_plain(std::string* error);

  void on_command(std::string_view line);

  // Whether the sign-in or the fault answered the page request.
  bool answer_sign_in(SoupServerMessage* msg, std::string_view path) {
    return sign_in_.answer(msg, path, port_, http_port_);
  }
  bool answer_fault(SoupServerMessage* msg) const { return faults_.answer(msg); }

 private:
  using Parked = server_detail::Parked;

  static void on_request_cb(SoupServer*, SoupServerMessage* msg, const char*, GHashTable*,
                            gpointer self);
  static void on_request_started_cb(SoupServer*, SoupServerMessage* msg, gpointer self);
  static void on_parked_gone_cb(SoupServerMessage*, gpointer data);
  static gboolean on_parked_timer_cb(gpointer data);

  void set_mode(std::string_view args);
  void set_signed_out(std::string_view variant);
  void refuse();
  void on_request_started(SoupServerMessage* msg);
  void on_request(SoupServerMessage* msg);
  void on_control(SoupServerMessage* msg, std::string_view path);
  void park(SoupServerMessage* msg, Parked::Kind kind, guint delay_ms = 0);
  ObjectPtr<SoupServerMessage> unpark(Parked* parked);
  void on_timer(Parked* parked);
  void release_held();
  void deliver();

  enum class Mode { kServe, kHold, kSlow, kRefuse };

  ObjectPtr<SoupServer> server_;
  guint16 port_;
  GMainLoop* loop_;
  PageRoute pages_;
  bool listening_ = false;
  Mode mode_ = Mode::kServe;
  guint slow_ms_ = 0;
  Faults faults_;
  SignIn sign_in_;
  std::string home_ = "/";
  std::string static_root_;
  guint16 http_port_ = 0;
  std::deque<std::string> queue_;
  std::list<server_detail::WeakSocket> connections_;
  std::list<std::unique_ptr<Parked>> parked_;
};

}  // namespace sample_app
