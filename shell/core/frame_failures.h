#pragma once
// Every way the frame's document can fail, in one table: the name it goes by in the page's events
// and on standard error, the reason line the failure screen shows, whether the window may try
// again by itself, and whose failure it is, which picks the line under "Connection failed.".

#include <span>
#include <string>

namespace shell {

enum class FrameFailure {
  unreachable,
  certificate_name,
  certificate_expired,
  certificate_untrusted,
  http_error,  // a status of 400 or more
  cut_off,     // the connection ended in the middle of the document
  redirect_loop,
  framing_refused,    // X-Frame-Options or frame-ancestors
  insecure_redirect,  // sent on from https to plain http
  other,
  no_answer,     // nothing new of the document within the page's delay
  crashed,       // the page's web process kept dying
  sign_in_left,  // the user closed a sign-in window before it came back
  sign_in_loop,  // sign-in windows kept coming back to a provider that sent them out again
};

// Whose failure it is, as far as the user can act on it.
enum class FailureCause {
  // The way to the server: refused, reset, no route, no name, no answer, a certificate that is
  // not the server's (most often a captive portal or a proxy that reads the traffic).
  network,
  server,  // the server or the application answered, and what it answered cannot be shown
  user,    // the user's own choice
};

struct FailureRow {
  FrameFailure failure;
  const char* name;
  const char* reason;  // "#" stands for the HTTP status, or the seconds waited
  bool heals;          // tried again by itself; a certificate or a server's setting will not mend
  FailureCause cause;
};

std::span<const FailureRow> failure_table();
const FailureRow& failure_row(FrameFailure failure);

// The short line the failure screen shows under its own two lines; `number` is the HTTP status
// of an error status, and the seconds waited for no answer.
std::string failure_reason(FrameFailure failure, int number = 0);
// The name a failure goes by in the page's events and on standard error.
std::string failure_name(FrameFailure failure);
// Whether the window may try again by itself.
bool heals_by_itself(FrameFailure failure);
// The line under "Connection failed.": what the user may do about it.
std::string failure_advice(FrameFailure failure);

}  // namespace shell
