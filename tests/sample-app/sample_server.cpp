/*
 * Steers a libsoup server by command lines: the mode set last decides whether a page request is
 * answered at once, paused or cut off, while control requests pass scripts to the page and bring
 * their outcome back. Paused messages wait in parked_ until a timer, a mode change, a new script
 * or the end of the message takes them out through unpark(), which frees the entry. Scripts with
 * no waiting poll stay in queue_. None of this state is locked, so commands and libsoup callbacks
 * have to run on one thread.
 */
#include "sample_server.h"

#include <algorithm>
#include <charconv>
#include <nlohmann/json.hpp>

#include "sample_events.h"

namespace sample_app {

using namespace std::string_literals;
using namespace std::string_view_literals;
using shell::glib::ErrorPtr;

namespace {

constexpr guint kPollIdleMs = 10'000;

}  // namespace

// Both registrations keep a bare `this`, so the object has to outlive them. Nothing is accepted
// until listen() succeeds.
Server::Server(ObjectPtr<SoupServer> server, guint16 port, GMainLoop* loop, PageRoute pages)
    : server_(std::move(server)), port_(port), loop_(loop), pages_(pages) {
  soup_server_add_handler(server_.get(), nullptr, &Server::on_request_cb, this, nullptr);
  g_signal_connect(server_.get(), "request-started", G_CALLBACK(&Server::on_request_started_cb),
                   this);
}

bool Server::listen(std::string* error) {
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
  // Only the list belongs to the caller; the sockets stay the server's.
  g_slist_free(sockets);
  return true;
}

bool Server::listen_plain(std::string* error) {
  ObjectPtr<GSocketAddress> address(g_inet_socket_address_new_from_string("127.0.0.1", 0));
  GError* raw = nullptr;
  if (!soup_server_listen(server_.get(), address.get(), static_cast<SoupServerListenOptions>(0),
                          &raw)) {
    ErrorPtr e(raw);
    *error = e->message;
    return false;
  }
  GSList* sockets = soup_server_get_listeners(server_.get());
  // The new listener is told apart by its port: with https on 40000 and plain http on 40001, only
  // 40001 differs from port_. So listen() has to have settled port_ first.
  for (GSList* s = sockets; s; s = s->next) {
    ObjectPtr<GSocketAddress> local(g_socket_get_local_address(G_SOCKET(s->data), nullptr));
    const guint16 port =
        local ? g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(local.get())) : 0;
    if (port != port_) http_port_ = port;
  }
  g_slist_free(sockets);
  return http_port_ != 0;
}

void Server::on_command(std::string_view line) {
  line = trim(line);
  if (line.empty()) return;
  const auto space = line.find(' ');
  const auto verb = line.substr(0, space);
  const auto rest = space == std::string_view::npos ? ""sv : trim(line.substr(space + 1));
  if (verb == "mode") {
    set_mode(rest);
  } else if (verb == "fault") {
    if (auto error = faults_.set(rest)) {
      emit("error " + *error);
      return;
    }
    emit("ok fault " + faults_.name());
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
    // Only the first space divides: "7 return 1 + 2" gives id "7" and script "return 1 + 2".
    const auto js = id_end == std::string_view::npos ? ""sv : rest.substr(id_end + 1);
    // Queued as the finished JSON body, which goes out now if a poll is waiting and otherwise with
    // a later GET.
    queue_.push_back(dump({{"id", id}, {"js", js}}));
    deliver();
  } else if (verb == "quit") {
    g_main_loop_quit(loop_);
  } else {
    emit("error unknown command: " + std::string(line));
  }
}

void Server::on_request_cb(SoupServer*, SoupServerMessage* msg, const char*, GHashTable*,
                           gpointer self) {
  // A C++ exception must not unwind through libsoup's C frames, so it ends here as an event and a
  // 500.
  try {
    static_cast<Server*>(self)->on_request(msg);
  } catch (const std::exception& e) {
    emit("error "s.append(e.what()));
    soup_server_message_set_status(msg, SOUP_STATUS_INTERNAL_SERVER_ERROR, nullptr);
  }
}

void Server::on_parked_gone_cb(SoupServerMessage*, gpointer data) {
  auto* parked = static_cast<Parked*>(data);
  // The message is over, so the reference returned is dropped without an answer or an unpause.
  // `parked` is freed by this call.
  parked->server->unpark(parked);
}

gboolean Server::on_parked_timer_cb(gpointer data) {
  auto* parked = static_cast<Parked*>(data);
  // Returning G_SOURCE_REMOVE ends the source, so its id is cleared for ~Parked not to remove it
  // too. This has to come before on_timer(), which frees `parked`.
  parked->timer = 0;
  try {
    parked->server->on_timer(parked);
  } catch (const std::exception& e) {
    emit("error "s.append(e.what()));
  }
  return G_SOURCE_REMOVE;
}

void Server::set_mode(std::string_view args) {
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
    // The whole word has to be a number that fits: "250" passes, while "250ms", "-5" and an
    // overflowing value are rejected with the mode unchanged.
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
    // After a refuse the port is opened again before mode_ changes, so a failed listen leaves the
    // old mode in place.
    std::string error;
    if (!listen(&error)) {
      emit("error listen: " + error);
      return;
    }
  }
  mode_ = mode;
  // release_held() reads mode_, so the new mode is stored first. Requests already delayed keep the
  // timer they have.
  if (mode_ == Mode::kServe || mode_ == Mode::kSlow) release_held();
  emit("ok mode " + std::string(name));
}

void Server::refuse() {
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

void Server::on_request_started_cb(SoupServer*, SoupServerMessage* msg, gpointer self) {
  try {
    static_cast<Server*>(self)->on_request_started(msg);
  } catch (const std::exception& e) {
    emit("error "s.append(e.what()));
  }
}

// Every request start passes here, the first one of a connection as soon as its TLS handshake
// is done, so this is where connections are learned, and refused while refusing.
void Server::on_request_started(SoupServerMessage* msg) {
  GSocket* socket = soup_server_message_get_socket(msg);
  if (!socket) return;
  if (!listening_) {
    g_socket_shutdown(socket, TRUE, TRUE, nullptr);
    return;
  }
  // Forgets finalized sockets and this one, so a connection that carries three requests still has
  // one entry.
  connections_.remove_if([socket](server_detail::WeakSocket& weak) {
    ObjectPtr<GSocket> known(static_cast<GSocket*>(g_weak_ref_get(&weak.ref)));
    return !known || known.get() == socket;
  });
  connections_.emplace_back(socket);
}

void Server::on_request(SoupServerMessage* msg) {
  if (!listening_) {
    // Read before its connection was shut down; there is nobody left to answer.
    soup_server_message_set_status(msg, SOUP_STATUS_SERVICE_UNAVAILABLE, nullptr);
    return;
  }
  const std::string path = g_uri_get_path(soup_server_message_get_uri(msg));
  // Control requests branch off before the event and the mode, so polls are not reported as
  // requests and are not held by kHold.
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
      pages_(*this, msg);
      return;
  }
}

void Server::on_control(SoupServerMessage* msg, std::string_view path) {
  const std::string_view method = soup_server_message_get_method(msg);
  if (path == "/__control/next" && method == "GET") {
    if (queue_.empty()) {
      park(msg, Parked::Kind::kPoll, kPollIdleMs);
    } else {
      respond(msg, SOUP_STATUS_OK, "application/json", queue_.front());
      queue_.pop_front();
    }
  } else if (path == "/__control/result" && method == "POST") {
    // With exceptions off, bad JSON comes back as a discarded value and gets a 400 instead of a
    // 500.
    const auto result = nlohmann::json::parse(body_text(msg), nullptr, false);
    if (result.is_discarded() || !result.is_object() || !result.contains("id")) {
      emit("error malformed result");
      respond(msg, SOUP_STATUS_BAD_REQUEST);
      return;
    }
    const auto& id = result["id"];
    // A missing "ok" counts as false and a missing "value" as null. An "ok" that is not a boolean
    // makes value() throw, which on_request_cb() turns into a 500.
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
void Server::park(SoupServerMessage* msg, Parked::Kind kind, guint delay_ms) {
  auto parked = std::make_unique<Parked>(this, kind, msg);
  // Without the pause libsoup would send the response as soon as the handler returns; whoever
  // answers later has to unpause.
  soup_server_message_pause(msg);
  parked->handlers[0] =
      g_signal_connect(msg, "finished", G_CALLBACK(&Server::on_parked_gone_cb), parked.get());
  parked->handlers[1] =
      g_signal_connect(msg, "disconnected", G_CALLBACK(&Server::on_parked_gone_cb), parked.get());
  if (kind != Parked::Kind::kHeld) {
    // The raw pointer stays good for as long as the timer can fire: moving the unique_ptr into the
    // list leaves the object in place, and ~Parked removes the timer.
    parked->timer = g_timeout_add(delay_ms, &Server::on_parked_timer_cb, parked.get());
  }
  parked_.push_back(std::move(parked));
}

// Drops the bookkeeping of a parked request and hands back the message, still paused.
ObjectPtr<SoupServerMessage> Server::unpark(Parked* parked) {
  auto it = std::find_if(parked_.begin(), parked_.end(),
                         [parked](const auto& p) { return p.get() == parked; });
  if (it == parked_.end()) return nullptr;
  // Takes its own reference before the erase, since ~Parked gives up the one it holds.
  auto msg = take_ref((*it)->msg.get());
  parked_.erase(it);
  return msg;
}

void Server::on_timer(Parked* parked) {
  // Copied first because unpark() frees `parked`.
  const auto kind = parked->kind;
  auto msg = unpark(parked);
  if (!msg) return;
  if (kind == Parked::Kind::kPoll) {
    respond(msg.get(), SOUP_STATUS_NO_CONTENT);
  } else {
    pages_(*this, msg.get());
  }
  soup_server_message_unpause(msg.get());
}

void Server::release_held() {
  // Collected first, as unpark() erases from parked_ and would invalidate the iterator of a loop
  // over it.
  std::list<Parked*> held;
  for (const auto& p : parked_) {
    if (p->kind == Parked::Kind::kHeld) held.push_back(p.get());
  }
  for (Parked* p : held) {
    // Under slow a held request stays parked and starts the full delay now, however long it has
    // been held.
    if (mode_ == Mode::kSlow) {
      p->kind = Parked::Kind::kDelayed;
      p->timer = g_timeout_add(slow_ms_, &Server::on_parked_timer_cb, p);
      continue;
    }
    auto msg = unpark(p);
    pages_(*this, msg.get());
    soup_server_message_unpause(msg.get());
  }
}

// Hands queued scripts to waiting polls, oldest poll first, one script each.
void Server::deliver() {
  while (!queue_.empty()) {
    auto it = std::find_if(parked_.begin(), parked_.end(),
                           [](const auto& p) { return p->kind == Parked::Kind::kPoll; });
    if (it == parked_.end()) return;
    auto msg = unpark(it->get());
    // The script leaves the queue only when a peer is there to read it, so a dead poll does not
    // lose it.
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

void Server::set_signed_out(std::string_view variant) {
  if (!SignIn::known(variant)) {
    emit("error unknown signed-out variant: " + std::string(variant));
    return;
  }
  // The http variant needs the plain port, which is opened on first use. The variant changes only
  // after that succeeds.
  if (variant == "http" && http_port_ == 0) {
    std::string error;
    if (!listen_plain(&error)) {
      emit("error listen: " + error);
      return;
    }
  }
  sign_in_.set(variant);
  emit("ok signed-out " + sign_in_.variant());
}

}  // namespace sample_app
