// Pages of the sample application for what a frame does after its first document, and for a
// document that takes its time:
//   /later/sign-in-by-script  sends its frame to the provider by script, as the redirect sign-in
//                             of common sign-in libraries does (the provider refuses framing and
//                             returns to /signed-in)
//   /later/trickle            a page that arrives a piece a second for kTricklePieces seconds
//   /later/stall              the beginning of that page, then nothing more, the connection left
//                             open
#pragma once

#include <libsoup/soup.h>

#include <string>
#include <string_view>

namespace sample_app {

inline constexpr int kTricklePieces = 14;
inline constexpr unsigned kTrickleEveryMs = 1000;

namespace later_detail {

// A response written a piece at a time; it lets go of the message when its request ends.
struct Pieces {
  SoupServerMessage* msg;  // held
  int left;
  guint timer = 0;
  gulong handlers[2] = {};

  static void end(SoupServerMessage*, gpointer self) {
    auto* pieces = static_cast<Pieces*>(self);
    if (pieces->timer) g_source_remove(pieces->timer);
    for (gulong id : pieces->handlers) g_signal_handler_disconnect(pieces->msg, id);
    g_object_unref(pieces->msg);
    delete pieces;
  }

  static gboolean next(gpointer self) {
    auto* pieces = static_cast<Pieces*>(self);
    SoupMessageBody* body = soup_server_message_get_response_body(pieces->msg);
    const std::string piece = "<p class=\"piece\">piece " + std::to_string(pieces->left) + "</p>\n";
    soup_message_body_append(body, SOUP_MEMORY_COPY, piece.data(), piece.size());
    const bool more = --pieces->left > 0;
    if (!more) {
      static constexpr std::string_view kTail = "<p id=\"status\">ready</p>\n</body>\n</html>\n";
      soup_message_body_append(body, SOUP_MEMORY_STATIC, kTail.data(), kTail.size());
      soup_message_body_complete(body);
      pieces->timer = 0;
    }
    // Last: the message may end in it, and this with it.
    soup_server_message_unpause(pieces->msg);
    return more ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
  }
};

// Starts a chunked page with `head`, then `pieces` more every `every_ms`; with none, it stalls.
inline void start_pieces(SoupServerMessage* msg, std::string_view head, int pieces,
                         unsigned every_ms) {
  SoupMessageHeaders* headers = soup_server_message_get_response_headers(msg);
  soup_message_headers_replace(headers, "Content-Type", "text/html; charset=utf-8");
  soup_message_headers_replace(headers, "Cache-Control", "no-store");
  soup_message_headers_set_encoding(headers, SOUP_ENCODING_CHUNKED);
  soup_server_message_set_status(msg, SOUP_STATUS_OK, nullptr);
  soup_message_body_append(soup_server_message_get_response_body(msg), SOUP_MEMORY_COPY,
                           head.data(), head.size());
  auto* state = new Pieces{static_cast<SoupServerMessage*>(g_object_ref(msg)), pieces};
  state->handlers[0] = g_signal_connect(msg, "finished", G_CALLBACK(&Pieces::end), state);
  state->handlers[1] = g_signal_connect(msg, "disconnected", G_CALLBACK(&Pieces::end), state);
  if (pieces > 0) state->timer = g_timeout_add(every_ms, &Pieces::next, state);
}

}  // namespace later_detail

// Whether a page of this file answered the request; `port` is the application's own.
inline bool answer_later_navigation_page(SoupServerMessage* msg, std::string_view path, int port) {
  const std::string head =
      "<!doctype html>\n<html lang=\"en\">\n<head><meta charset=\"utf-8\"><title>Later</title>"
      "</head>\n<body>\n";
  if (path == "/later/sign-in-by-script") {
    const std::string p = std::to_string(port);
    const std::string body =
        head + "<p>Signing in</p>\n<script>\nconst back = \"https://127.0.0.1:" + p +
        "/signed-in\";\nlocation.href = \"https://localhost:" + p +
        "/provider?return=\" + encodeURIComponent(back);\n</script>\n</body>\n</html>\n";
    SoupMessageHeaders* headers = soup_server_message_get_response_headers(msg);
    soup_message_headers_replace(headers, "Cache-Control", "no-store");
    soup_server_message_set_response(msg, "text/html; charset=utf-8", SOUP_MEMORY_COPY, body.data(),
                                     body.size());
    soup_server_message_set_status(msg, SOUP_STATUS_OK, nullptr);
    return true;
  }
  // The web view holds a response back until 512 bytes of its body have come (it sniffs their
  // type), so both begin with more than that.
  std::string opening = head + "<h1>A page that takes its time</h1>\n<p>";
  while (opening.size() < 1024) opening += "It arrives a piece at a time. ";
  opening += "</p>\n";
  if (path == "/later/trickle") {
    later_detail::start_pieces(msg, opening, kTricklePieces, kTrickleEveryMs);
    return true;
  }
  if (path == "/later/stall") {
    later_detail::start_pieces(msg, opening, 0, 0);
    return true;
  }
  return false;
}

}  // namespace sample_app
