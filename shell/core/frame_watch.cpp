/*
 * Follows the frame's document from request to outcome and tells the page, the window and the log.
 * A started report opens a new attempt and clears what was seen; later reports of that request
 * fill seen_, and judge() turns it into loaded, a failure or a sign-in window. settled_ stops
 * further judging, and loaded_ leaves only a later refusal of interest. The delegate's one timer
 * serves both the no-answer wait and the next retry, with timer_ saying which it is.
 */
#include "frame_watch.h"

#include <algorithm>

#include "origin.h"
#include "shell/rules/sign_in_rule.h"
#include "shell/url_scheme.h"

namespace shell {

FrameWatch::FrameWatch(std::string frame_url, std::chrono::milliseconds no_answer,
                       FrameWatchDelegate& delegate)
    : frame_url_(std::move(frame_url)), no_answer_(no_answer), delegate_(delegate) {}

void FrameWatch::document_replaced(bool gave_up) {
  // With attempt_ at 0 the new document's first request is not taken for the user's own try.
  // recovery_ is left alone, so failures in a row still count across documents.
  attempt_ = 0;
  current_.reset();
  seen_ = {};
  loaded_ = false;
  asked_ = false;
  gave_up_ = gave_up;
  no_answer_fired_ = false;
  if (gave_up) {
    // The page shows its failure screen at once and loads the frame only when asked to.
    settled_ = true;
    fail(FrameFailure::crashed, 0, "its web process kept dying");
    return;
  }
  settled_ = false;
  timer_ = Timer::no_answer;
  delegate_.set_timer(no_answer_);
}

void FrameWatch::report(const FrameRequestReport& report) {
  using Kind = FrameRequestReport::Kind;
  // Handled before the loaded_ check, because this report matters only once the application has
  // been shown.
  if (report.kind == Kind::refused) {
    refused_later(report);
    return;
  }
  if (loaded_) return;
  if (report.kind == Kind::started) {
    // A try the window did not ask for is the user's (Try Again), which starts the backoff
    // over; the first request of a document is neither.
    const bool users = !asked_ && (attempt_ > 0 || gave_up_);
    recovery_.tried(users, delegate_.now());
    if (users) sign_in_returns_.clear();  // Try Again starts a sign-in over too
    // Raised only after the test above, which reads attempt_ to tell a repeat from the first
    // request.
    ++attempt_;
    current_ = report.request;
    seen_ = {};
    detail_.clear();
    refused_at_.clear();
    redirected_ = false;
    later_ = false;
    settled_ = false;
    // One announced load covers one started report; the next that comes unannounced is the user's
    // again.
    asked_ = false;
    no_answer_fired_ = false;
    timer_ = Timer::no_answer;
    delegate_.set_timer(no_answer_);
    delegate_.show_phase(FramePhase::loading, "");
    return;
  }
  if (report.request != current_) return;  // an older try, or the application's own request
  // This comes before the switch so that a moved report, which is not judged, still restarts the
  // no-answer wait.
  if (is_sign_of_progress(report.kind)) moving();
  switch (report.kind) {
    case Kind::started:
    case Kind::moved:
    case Kind::refused:
      return;
    case Kind::response:
      seen_.status = report.status;
      break;
    case Kind::failed:
      // The page cancels the request it gave up on when it tries again.
      if (report.error == LoadError::cancelled && (asked_ || no_answer_fired_)) return;
      // The first error decides, together with its address; a later one changes only the detail
      // for the log.
      if (seen_.error == LoadError::none) {
        seen_.error = report.error;
        refused_at_ = report.url;
        redirected_ = report.redirected;
        seen_.insecure_redirect = report.redirected && url_scheme(frame_url_) == "https" &&
                                  url_scheme(report.url) == "http";
      }
      detail_ = report.detail;
      // The second look counts only for a request cancelled before any response. If it finds a
      // step from https to http, the flag set here makes judge_frame_document report that instead
      // of a framing refusal.
      if (report.second_look && !seen_.status && !seen_.insecure_redirect &&
          seen_.error == LoadError::cancelled) {
        const CancelCause cause = cause_of_cancel(report.url, *report.second_look);
        if (cause.failure == FrameFailure::insecure_redirect) {
          seen_.insecure_redirect = true;
          refused_at_ = cause.sent_to;
          redirected_ = true;
        }
        detail_ += (detail_.empty() ? "" : "; ") + cause.detail;
      }
      break;
    case Kind::finished:
      // A body that ends after an error must not hide the error.
      if (seen_.error != LoadError::none) break;
      seen_.finished = true;
      seen_.cut_off = report.cut_off;
      if (report.cut_off) detail_ = "the connection ended before the whole document had arrived";
      break;
  }
  judge();
}

void FrameWatch::moving() {
  // Only while the page waits: once the failure shows, its timer is the next try's.
  if (settled_ || timer_ != Timer::no_answer) return;
  delegate_.set_timer(no_answer_);
}

void FrameWatch::refused_later(const FrameRequestReport& report) {
  // Before the frame has shown the application, its own requests are judged instead.
  if (!loaded_) return;
  // Reopens a load that had succeeded. Dropping current_ makes further reports of the old request
  // stop matching, and a cancelled error without a status is what judge_frame_document reads as a
  // framing refusal.
  loaded_ = false;
  settled_ = false;
  current_.reset();
  seen_ = {};
  seen_.error = LoadError::cancelled;
  refused_at_ = report.url;
  redirected_ = report.redirected;
  later_ = true;
  seen_.insecure_redirect =
      report.redirected && url_scheme(frame_url_) == "https" && url_scheme(report.url) == "http";
  detail_ = "its frame went on to " + report.url + ", which refused to be framed there";
  judge();
}

void FrameWatch::judge() {
  if (settled_) return;
  const FrameVerdict verdict = judge_frame_document(seen_);
  switch (verdict.state) {
    case FrameVerdict::State::waiting:
      return;
    case FrameVerdict::State::loaded:
      settled_ = true;
      loaded_ = true;
      // A retry may be pending here: after no_answer the load is still judged, so a late document
      // can arrive and must cancel it.
      timer_ = Timer::none;
      delegate_.set_timer(std::nullopt);
      recovery_.loaded();
      delegate_.tell_page(Json{{"attempt", attempt_}, {"state", "loaded"}});
      delegate_.show_phase(FramePhase::loaded, "");
      return;
    case FrameVerdict::State::failed:
      // A refused document may be a sign-in page; when signs_in() returns true it has dealt with
      // the outcome itself, and failing here as well would report it twice.
      if (verdict.failure == FrameFailure::framing_refused && signs_in()) return;
      fail(verdict.failure, verdict.status, detail_);
      return;
  }
}

bool FrameWatch::signs_in() {
  const auto now = delegate_.now();
  // Returns a minute old or more are dropped first, so the size passed below counts only recent
  // ones and old sign-ins do not add up to a loop.
  std::erase_if(sign_in_returns_,
                [now](Clock::time_point at) { return now - at >= std::chrono::minutes(1); });
  const RefusedDocument refused{origin_of("", frame_url_),
                                refused_at_,
                                redirected_ ? RefusedBy::redirect
                                : later_    ? RefusedBy::script
                                            : RefusedBy::first_request,
                                true,
                                sign_in_open_,
                                static_cast<int>(sign_in_returns_.size())};
  switch (decide_refused_document(refused)) {
    case SignInVerdict::refused:
      return false;
    case SignInVerdict::looping:
      settled_ = true;
      fail(FrameFailure::sign_in_loop, 0,
           std::to_string(sign_in_returns_.size()) + " sign-ins came back within a minute");
      return true;
    case SignInVerdict::keep_waiting:
    case SignInVerdict::open_window:
      break;
  }
  // Waiting for the user to sign in is neither loaded nor failed, so both the no-answer wait and
  // any retry stop.
  settled_ = true;
  timer_ = Timer::none;
  delegate_.set_timer(std::nullopt);
  // A further refusal while the window is open does not open a second one.
  if (sign_in_open_) return true;
  sign_in_open_ = true;
  delegate_.log("the application at " + frame_url_ + " signs in at " + refused_at_ +
                ", which refuses to be framed: in a window of its own");
  delegate_.tell_page(Json{{"attempt", attempt_}, {"state", "sign-in"}});
  delegate_.open_sign_in(refused_at_);
  return true;
}

void FrameWatch::sign_in_ended(const std::optional<std::string>& came_back_to) {
  // A second call for the same window finds the flag down and does nothing.
  if (!sign_in_open_) return;
  sign_in_open_ = false;
  if (!came_back_to) {
    // This failure does not heal by itself, so no retry is scheduled and the user has to ask.
    fail(FrameFailure::sign_in_left, 0, "its sign-in window was closed");
    return;
  }
  delegate_.log("the sign-in came back to " + *came_back_to);
  sign_in_returns_.push_back(delegate_.now());
  // The page's next load is asked for, not the user's own try.
  asked_ = true;
  delegate_.tell_page(Json{{"attempt", attempt_}, {"state", "signed-in"}, {"url", *came_back_to}});
}

void FrameWatch::fail(FrameFailure failure, int status, const std::string& detail) {
  settled_ = failure != FrameFailure::no_answer;  // a late document may still arrive then
  const auto now = delegate_.now();
  const auto at = recovery_.failed(failure, now, delegate_.window_in_sight());
  std::string line = "the application at " + frame_url_ +
                     " did not load: " + failure_name(failure) +
                     (failure == FrameFailure::http_error ? " " + std::to_string(status) : "");
  if (!detail.empty()) line += " (" + detail + ")";
  delegate_.log(line);
  Json retry_in = nullptr;
  if (at) {
    // Rounded up, so 4.2 seconds is told as 5 and the page never hears a shorter wait than the
    // timer's. It stays null when no retry will come.
    retry_in =
        std::chrono::ceil<std::chrono::seconds>(std::max(*at - now, Clock::duration{})).count();
  }
  delegate_.tell_page(Json{{"attempt", attempt_},
                           {"state", "failed"},
                           {"failure", failure_name(failure)},
                           {"reason", failure_reason(failure, status)},
                           {"advice", failure_advice(failure)},
                           {"retryIn", retry_in}});
  delegate_.show_phase(FramePhase::failed, failure_reason(failure, status));
  schedule(at);
}

void FrameWatch::schedule(std::optional<Clock::time_point> at) {
  if (!at) {
    timer_ = Timer::none;
    delegate_.set_timer(std::nullopt);
    return;
  }
  timer_ = Timer::retry;
  // A time already past becomes a zero wait rather than a negative one.
  const auto after = std::max(*at - delegate_.now(), Clock::duration{});
  delegate_.set_timer(std::chrono::ceil<std::chrono::milliseconds>(after));
}

void FrameWatch::timer_fired() {
  // Cleared before acting, because fail() may set timer_ to the next retry and clearing it
  // afterwards would lose that.
  const Timer fired = std::exchange(timer_, Timer::none);
  switch (fired) {
    case Timer::none:
      return;
    case Timer::no_answer:
      if (settled_ || loaded_) return;
      // Lets report() ignore the cancellation of the request that was given up on.
      no_answer_fired_ = true;
      fail(FrameFailure::no_answer,
           static_cast<int>(std::chrono::ceil<std::chrono::seconds>(no_answer_).count()),
           "nothing new of its document for " + std::to_string(no_answer_.count()) + " ms");
      return;
    case Timer::retry:
      // Set before the page is told, so that the request it starts is not taken for the user's and
      // the backoff keeps growing.
      asked_ = true;
      delegate_.tell_page(Json{{"attempt", attempt_}, {"state", "retry"}});
      return;
  }
}

void FrameWatch::network_back() {
  // Only a pending retry is moved; a failure waiting for the user has no retry timer, and a
  // running load keeps its no-answer wait.
  if (loaded_ || timer_ != Timer::retry) return;
  schedule(recovery_.network_back(delegate_.now(), delegate_.window_in_sight()));
}

}  // namespace shell
