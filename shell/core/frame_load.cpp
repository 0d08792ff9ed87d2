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

std::string failure_reason(FrameFailure failure, int number) {
  switch (failure) {
    case FrameFailure::unreachable:
      return "The server could not be reached.";
    case FrameFailure::certificate_name:
      return "The server's certificate is not valid for this address.";
    case FrameFailure::certificate_expired:
      return "The server's certificate has expired.";
    case FrameFailure::certificate_untrusted:
      return "The server's certificate is not trusted.";
    case FrameFailure::http_error:
      return "The server answered with an error (HTTP " + std::to_string(number) + ").";
    case FrameFailure::cut_off:
      return "The connection ended before the page had arrived.";
    case FrameFailure::redirect_loop:
      return "The server sent the page round in a loop.";
    case FrameFailure::framing_refused:
      return "The application does not allow itself to be shown here.";
    case FrameFailure::insecure_redirect:
      return "The server sent the application to an address that is not secure.";
    case FrameFailure::other:
      return "The page could not be loaded.";
    case FrameFailure::no_answer:
      return "No answer within " + std::to_string(number) + " seconds.";
    case FrameFailure::crashed:
      return "The application stopped working.";
    case FrameFailure::sign_in_left:
      return "Sign-in was not completed.";
    case FrameFailure::sign_in_loop:
      return "The sign-in kept going round in a loop.";
  }
  return "The page could not be loaded.";
}

std::string failure_name(FrameFailure failure) {
  switch (failure) {
    case FrameFailure::unreachable:
      return "unreachable";
    case FrameFailure::certificate_name:
      return "certificate-name";
    case FrameFailure::certificate_expired:
      return "certificate-expired";
    case FrameFailure::certificate_untrusted:
      return "certificate-untrusted";
    case FrameFailure::http_error:
      return "http-error";
    case FrameFailure::cut_off:
      return "cut-off";
    case FrameFailure::redirect_loop:
      return "redirect-loop";
    case FrameFailure::framing_refused:
      return "framing-refused";
    case FrameFailure::insecure_redirect:
      return "insecure-redirect";
    case FrameFailure::other:
      return "other";
    case FrameFailure::no_answer:
      return "no-answer";
    case FrameFailure::crashed:
      return "crashed";
    case FrameFailure::sign_in_left:
      return "sign-in-left";
    case FrameFailure::sign_in_loop:
      return "sign-in-loop";
  }
  return "other";
}

bool heals_by_itself(FrameFailure failure) {
  switch (failure) {
    case FrameFailure::certificate_name:
    case FrameFailure::certificate_expired:
    case FrameFailure::certificate_untrusted:
    case FrameFailure::framing_refused:
    case FrameFailure::insecure_redirect:
    case FrameFailure::sign_in_left:
    case FrameFailure::sign_in_loop:
      return false;
    default:
      return true;
  }
}

}  // namespace shell
