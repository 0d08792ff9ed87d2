#include "frame_load.h"

#include "ascii.h"
#include "shell/url_scheme.h"

namespace shell {

namespace {
// The statuses whose Location the web view follows.
bool sends_on(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}
}  // namespace

CancelCause cause_of_cancel(std::string_view asked, const SecondLook& look) {
  if (!look.answered) return {FrameFailure::framing_refused, {}, "a second look had no answer"};
  if (sends_on(look.status) && !look.location.empty()) {
    // A relative Location stays on the scheme it was sent from.
    if (url_scheme(asked) == "https" && url_scheme(look.location) == "http") {
      return {FrameFailure::insecure_redirect, look.location,
              "sent on to " + look.location + ", which a secure page may not frame"};
    }
    return {FrameFailure::framing_refused, {}, "a second look was sent on to " + look.location};
  }
  // A frame-ancestors rule takes the place of X-Frame-Options, as in browsers.
  if (ascii_lower(look.content_security_policy).find("frame-ancestors") != std::string::npos) {
    return {FrameFailure::framing_refused,
            {},
            "Content-Security-Policy: " + look.content_security_policy};
  }
  if (!look.x_frame_options.empty()) {
    return {FrameFailure::framing_refused, {}, "X-Frame-Options: " + look.x_frame_options};
  }
  return {FrameFailure::framing_refused,
          {},
          "a second look was answered " + std::to_string(look.status) +
              " with no rule against framing"};
}

bool is_sign_of_progress(FrameRequestReport::Kind kind) {
  using Kind = FrameRequestReport::Kind;
  switch (kind) {
    case Kind::started:
    case Kind::response:
    case Kind::moved:
    case Kind::finished:
      return true;
    case Kind::failed:
    case Kind::refused:
      return false;
  }
  return false;
}

FrameVerdict judge_frame_document(const FrameDocumentSeen& seen) {
  using State = FrameVerdict::State;
  // An error status fails at once: the page behind it is the server's apology, not the
  // application.
  if (seen.status && *seen.status >= 400) {
    return {State::failed, FrameFailure::http_error, *seen.status};
  }
  if (seen.error != LoadError::none && seen.insecure_redirect) {
    return {State::failed, FrameFailure::insecure_redirect};
  }
  switch (seen.error) {
    case LoadError::none:
      if (!seen.status || !seen.finished) return {};
      return seen.cut_off ? FrameVerdict{State::failed, FrameFailure::cut_off}
                          : FrameVerdict{State::loaded};
    case LoadError::unreachable:
      return {State::failed, FrameFailure::unreachable};
    case LoadError::certificate_name:
      return {State::failed, FrameFailure::certificate_name};
    case LoadError::certificate_expired:
      return {State::failed, FrameFailure::certificate_expired};
    case LoadError::certificate_untrusted:
      return {State::failed, FrameFailure::certificate_untrusted};
    case LoadError::too_many_redirects:
      return {State::failed, FrameFailure::redirect_loop};
    case LoadError::cancelled:
      // The web view ends a frame's request before its response only when the response forbids
      // it to be framed there (a page that moves on has its new request judged instead).
      return {State::failed, seen.status ? FrameFailure::other : FrameFailure::framing_refused};
    case LoadError::other:
      return {State::failed, seen.status ? FrameFailure::cut_off : FrameFailure::other};
  }
  return {State::failed, FrameFailure::other};
}

}  // namespace shell
