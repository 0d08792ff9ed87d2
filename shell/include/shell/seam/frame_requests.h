#pragma once
// What a backend reports of the requests for a window's frame URL (the remote application that
// the window's page frames): each request's start, its response's status, each sign that it is
// still moving, its failure and its end; and, once the frame has shown a document, each later
// document of that frame that refused to be framed. The core judges them.

#include <cstdint>
#include <optional>
#include <string>

namespace shell {

// How a request ended without its document, in the platform's terms made plain.
enum class LoadError {
  none,
  unreachable,            // refused, no route, no network, the host name unknown
  certificate_name,       // a certificate for another name
  certificate_expired,    // expired, or not valid yet
  certificate_untrusted,  // self-signed, an unknown or revoked authority, or anything else wrong
  cancelled,              // ended before its response by the web view itself
  too_many_redirects,
  other,
};

// What a request of the backend's own, to where a cancelled document's request had got to, was
// answered: status and headers only, redirects not followed. The web view ends a frame's request
// in the same words, before any response, whether the response forbade the frame or the server
// sent it on to plain http, and tells nothing more.
struct SecondLook {
  bool answered = false;  // a response came in time
  int status = 0;
  std::string location{};         // the Location header, as sent
  std::string x_frame_options{};  // the header, as sent
  std::string content_security_policy{};
};

struct FrameRequestReport {
  enum class Kind {
    started,
    response,
    // Still on its way: sent on by a redirect, or its document grew or moved on in its parsing.
    moved,
    failed,
    finished,
    // The frame, showing a document already, went on to `url` (sent there by a redirect when
    // `redirected`), which the web view cancelled before any response and left empty: the
    // document that the frame itself began there, as the web process reported it, matched to
    // the request for it. Of no request the core was told of before.
    refused,
  };
  Kind kind = Kind::started;
  std::uint64_t request = 0;  // the backend's own number for the request
  int status = 0;             // with response
  LoadError error = LoadError::none;
  std::string detail{};  // with failed: the platform's words, for standard error
  // With failed and refused: where the request had got to (its last redirect's target), and
  // whether the server sent it on at all.
  std::string url{};
  bool redirected = false;
  // With failed, cancelled before any response: what a second look found, when the backend took
  // one.
  std::optional<SecondLook> second_look{};
  // With finished: the document itself shows that its body ended early. The web view ends a
  // response whose connection closed half way as it ends a whole one.
  bool cut_off = false;
};

}  // namespace shell
