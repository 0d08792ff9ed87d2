// The pieces of HTTP that the server and its pages share: answering, cookies, request bodies.
#pragma once

#include <libsoup/soup.h>
#include <poll.h>

#include <cstddef>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include "shell/glib/handles.h"

namespace sample_app {

template <typename T>
using ObjectPtr = shell::glib::Owned<T, g_object_unref>;

template <typename T>
ObjectPtr<T> take_ref(T* p) {
  return ObjectPtr<T>(static_cast<T*>(g_object_ref(p)));
}

inline std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

inline std::optional<std::string_view> cookie_value(std::string_view header,
                                                    std::string_view name) {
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

// The value of the request's cookie `name`, if it sent one.
inline std::optional<std::string_view> request_cookie(SoupServerMessage* msg,
                                                      std::string_view name) {
  const char* header =
      soup_message_headers_get_one(soup_server_message_get_request_headers(msg), "Cookie");
  return header ? cookie_value(header, name) : std::nullopt;
}

inline std::string random_hex(std::size_t bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::random_device random;
  std::string out;
  for (std::size_t i = 0; i < bytes; ++i) {
    const auto b = random() & 0xff;
    out += kDigits[b >> 4];
    out += kDigits[b & 0xf];
  }
  return out;
}

inline std::string body_text(SoupServerMessage* msg) {
  shell::glib::BytesPtr bytes(soup_message_body_flatten(soup_server_message_get_request_body(msg)));
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes.get(), &size));
  return data ? std::string(data, size) : std::string();
}

// While a message is paused libsoup does not read its connection, so a page that went away
// (reload, navigation) is only noticed here, by asking the socket whether the peer hung up.
inline bool peer_still_there(SoupServerMessage* msg) {
  GSocket* socket = soup_server_message_get_socket(msg);
  if (!socket) return false;
  pollfd p{g_socket_get_fd(socket), POLLIN | POLLRDHUP, 0};
  if (::poll(&p, 1, 0) < 0) return true;
  return (p.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) == 0;
}

inline void respond(SoupServerMessage* msg, guint status, std::string_view type = {},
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

// As many web frameworks send by default: framed only by pages of the application's own origin.
inline void frame_only_by_own_origin(SoupServerMessage* msg) {
  SoupMessageHeaders* headers = soup_server_message_get_response_headers(msg);
  soup_message_headers_replace(headers, "X-Frame-Options", "SAMEORIGIN");
  soup_message_headers_replace(headers, "Content-Security-Policy", "frame-ancestors 'self'");
}

}  // namespace sample_app
