#pragma once
// Watches the documents of a window's frame (the remote application at the frame URL) and tells
// the window's page what became of them, on the kept event "shell://frame":
//
//   {"attempt": n, "state": "loaded"}
//   {"attempt": n, "state": "failed", "failure": name, "reason": text, "advice": text,
//    "retryIn": s | null}
//   {"attempt": n, "state": "retry"}      try again now, by yourself
//   {"attempt": n, "state": "sign-in"}    a sign-in window shows the page that refused to be
//                                         framed: keep waiting, as long as it takes
//   {"attempt": n, "state": "signed-in", "url": u}
//                                         the sign-in came back to `u` on the application's
//                                         origin: load it in the frame
//
// `attempt` counts the page's own loads of the frame since its document began, the first being 1
// (0 before any): the page counts them the same way, and a verdict on an older load (one that
// the page cancelled by trying again) is not about the frame it shows. A failure or a sign-in may
// come after "loaded" too, with the same attempt: the application's frame went on to a document
// that refused to be framed, and shows nothing there.
//
// This is the one owner of the load's deadline and of its attempts; the page only shows what it
// is told (and keeps a timer of its own only where it has no page API, so no word can reach it).

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "frame_load.h"
#include "frame_recovery.h"
#include "shell/invocation.h"
#include "shell/rules/accessible_window.h"
#include "shell/seam/frame_requests.h"

namespace shell {

inline constexpr const char* kFrameEvent = "shell://frame";
// The site of the frame's document while it is not the remote application's own, kept:
//   {"site": "host[:port]", "secure": bool}, or {"site": null} once it is back.
inline constexpr const char* kFrameSiteEvent = "shell://frame-site";

// What a frame watch asks of the window whose frame it watches. Every call comes from the watch,
// on the main thread; the delegate outlives its watch.
class FrameWatchDelegate {
 public:
  using Clock = FrameRecovery::Clock;
  virtual ~FrameWatchDelegate() = default;

  virtual Clock::time_point now() = 0;
  // The watch's one timer, armed for `after` from now or, with nothing, cleared; when it runs
  // out the delegate calls the watch's timer_fired().
  virtual void set_timer(std::optional<std::chrono::milliseconds> after) = 0;
  // Whether the window is where the user can see it: shown, and not minimised.
  virtual bool window_in_sight() = 0;
  // The kept event kFrameEvent to the window's page.
  virtual void tell_page(const Json& message) = 0;
  // A line for standard error.
  virtual void log(const std::string& line) = 0;
  // The frame's state as its window tells a screen reader: each try, each verdict.
  virtual void show_phase(FramePhase phase, const std::string& reason) = 0;
  // Opens the sign-in window at `url`; its end comes back through the watch's sign_in_ended().
  virtual void open_sign_in(const std::string& url) = 0;
};

class FrameWatch {
 public:
  using Clock = FrameWatchDelegate::Clock;

  FrameWatch(std::string frame_url, std::chrono::milliseconds no_answer,
             FrameWatchDelegate& delegate);
  FrameWatch(const FrameWatch&) = delete;
  FrameWatch& operator=(const FrameWatch&) = delete;

  const std::string& frame_url() const { return frame_url_; }

  // The window's page has a new document; `gave_up` when it shows its failure screen at once
  // (the web process kept dying) and loads the frame only when asked to try again.
  void document_replaced(bool gave_up);
  void report(const FrameRequestReport& report);
  void timer_fired();
  void network_back();
  // The sign-in window closed: back at `came_back_to`, or nothing when the user closed it first.
  void sign_in_ended(const std::optional<std::string>& came_back_to);

 private:
  void judge();
  // The frame showed the application and went on to a document that refused to be framed.
  void refused_later(const FrameRequestReport& report);
  // A sign that the document the page waits on is still on its way: its silence starts again.
  void moving();
  // Whether a refusal to be framed became a sign-in (or its loop's failure) rather than a plain
  // failure.
  bool signs_in();
  void fail(FrameFailure failure, int status, const std::string& detail);
  void schedule(std::optional<Clock::time_point> at);

  std::string frame_url_;
  std::chrono::milliseconds no_answer_;
  FrameWatchDelegate& delegate_;
  int attempt_ = 0;
  std::optional<std::uint64_t> current_;  // the request being judged
  FrameDocumentSeen seen_;
  bool settled_ = false;  // the document arrived, or failed: nothing more to judge
  bool loaded_ = false;   // it arrived: nothing more to watch until the next document
  bool asked_ = false;    // the page was asked to try again and has not yet
  bool gave_up_ = false;  // the page's document began on its failure screen
  bool no_answer_fired_ = false;
  std::string detail_;
  std::string refused_at_;  // where the request that failed had got to
  bool redirected_ = false;
  bool later_ = false;  // the refusal came after the frame had shown the application
  bool sign_in_open_ = false;
  std::deque<Clock::time_point> sign_in_returns_;  // within the last minute
  enum class Timer { none, no_answer, retry } timer_ = Timer::none;
  FrameRecovery recovery_;
};

}  // namespace shell
