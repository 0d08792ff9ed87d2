#pragma once
// What became of the first document of a window's frame (the remote application, framed by the
// window's own page): loaded, failed with a reason, or still on its way. The frame's load event
// proves nothing: the web view fires it for an error page and for a page cut off half way, and
// fires nothing for a refused connection or a refused certificate. What the web view saw of the
// document's request does.

#include <optional>
#include <string>
#include <string_view>

#include "frame_failures.h"
#include "shell/seam/frame_requests.h"

namespace shell {

// What was seen of one request for the frame's document, in the order it arrives.
struct FrameDocumentSeen {
  std::optional<int> status{};  // the HTTP status of its last response, once one arrived
  bool finished = false;        // its body stopped arriving
  LoadError error = LoadError::none;
  bool cut_off = false;  // with finished: short of what its response had promised
  // With error: the server had sent it on from https to a plain-http address, which a secure
  // page may not frame; the web view ends that request as it ends one refused by framing rules.
  bool insecure_redirect = false;
};

struct FrameVerdict {
  enum class State { waiting, loaded, failed };
  State state = State::waiting;
  FrameFailure failure = FrameFailure::other;  // with failed
  int status = 0;                              // with http_error
};

FrameVerdict judge_frame_document(const FrameDocumentSeen& seen);

// A load that the page waits on fails for silence, never for slowness: the no-answer delay runs
// from the last of these, each a sign that the document is still on its way. The web view's own
// load progress is none of them: it moves with the loads of every frame, a foreign one's too.
bool is_sign_of_progress(FrameRequestReport::Kind kind);

// Why the web view cancelled a frame's document before any response, told by a second look at
// `asked`, where its request had got to: sent on from https to plain http, or, as the web view's
// only other reason for it, refused to be framed (so too when the second look had no answer).
struct CancelCause {
  FrameFailure failure = FrameFailure::framing_refused;
  std::string sent_to{};  // with insecure_redirect: the plain-http address
  std::string detail{};   // what the second look saw, for standard error
};
CancelCause cause_of_cancel(std::string_view asked, const SecondLook& look);

}  // namespace shell
