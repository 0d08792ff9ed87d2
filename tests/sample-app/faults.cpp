/*
 * Keeps one fault at a time: set() checks a command and stores it, and answer() applies it to the
 * requests it is given until another replaces it. True from answer() means the response is
 * settled; false leaves the page to the caller, with any changed headers in place.
 */
#include "faults.h"

#include <charconv>

#include "sample_http.h"

namespace sample_app {

std::optional<std::string> Faults::set(std::string_view args) {
  args = trim(args);
  if (args.starts_with("status ")) {
    int code = 0;
    const auto digits = trim(args.substr(7));
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), code);
    // Parsing stops at the first non-digit, so the end check is what rejects "404x", which would
    // otherwise pass as 404. Returning here leaves the previous fault in force.
    if (ec != std::errc() || end != digits.data() + digits.size() || code < 100 || code > 599) {
      return "fault status needs an HTTP status";
    }
    status_ = code;
  } else if (args == "none" || args == "cut" || args == "redirect-loop" || args == "xfo-deny" ||
             args == "frame-ancestors-none") {
    status_ = 0;
  } else {
    return "unknown fault: " + std::string(args);
  }
  // Keeps the first word: "status 503" is stored as "status", with 503 in status_. A name without
  // a space is kept whole, since find gives npos.
  fault_ = std::string(args.substr(0, args.find(' ')));
  return std::nullopt;
}

bool Faults::answer(SoupServerMessage* msg) const {
  const std::string_view path = g_uri_get_path(soup_server_message_get_uri(msg));
  if (fault_ == "status") {
    respond(msg, static_cast<guint>(status_), "text/html; charset=utf-8",
            "<!doctype html><title>Error</title><h1>Error " + std::to_string(status_) + "</h1>\n");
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
    // Only 49 bytes of body go out against the 100000 announced, so the close below leaves the
    // client waiting for the rest.
    g_output_stream_write_all(g_io_stream_get_output_stream(stream), half.data(), half.size(),
                              nullptr, nullptr, nullptr);
    g_io_stream_close(stream, nullptr, nullptr);
    return true;
  }
  return false;
}

}  // namespace sample_app
