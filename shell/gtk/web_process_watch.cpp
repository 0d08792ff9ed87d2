/*
 * Turns two signals of a web view into recovery. A change in responsiveness goes through the
 * core's hang_step, whose answer starts a timer, stops it or ends the process; the timer asks
 * again when it runs out. However the process ended, terminated() clears the timer and loads the
 * replacement page.
 */
#include "web_process_watch.h"

#include "shell/rules/web_process_deaths.h"

namespace shell::gtk {

WebProcessWatch::WebProcessWatch(WebKitWebView* view, std::function<std::string()> on_gone,
                                 std::function<void(const std::string&)> load)
    : view_(view), on_gone_(std::move(on_gone)), load_(std::move(load)) {
  connections_.push_back(connect(
      view, "web-process-terminated",
      +[](WebKitWebView*, WebKitWebProcessTerminationReason, gpointer self) {
        static_cast<WebProcessWatch*>(self)->terminated();
      },
      this));
  connections_.push_back(connect(
      view, "notify::is-web-process-responsive",
      +[](WebKitWebView*, GParamSpec*, gpointer self) {
        static_cast<WebProcessWatch*>(self)->responsiveness_changed();
      },
      this));
}

WebProcessWatch::~WebProcessWatch() {
  // Disconnected before the timer is stopped, so that no signal can start another one in between.
  connections_.clear();
  stop_timer();
}

void WebProcessWatch::stop_timer() {
  if (timer_) g_source_remove(timer_);
  timer_ = 0;
}

void WebProcessWatch::terminated() {
  // A timer started for the dead process must not run on against its successor.
  stop_timer();
  if (!on_gone_) return;
  // Left alone the view stays blank until the program is started again; a load starts a new
  // web process.
  load_(on_gone_());
}

void WebProcessWatch::responsiveness_changed() {
  carry_out(hang_step(
      {webkit_web_view_get_is_web_process_responsive(view_) != FALSE, timer_ != 0, false}));
}

void WebProcessWatch::carry_out(HangStep step) {
  switch (step) {
    case HangStep::nothing:
      return;
    case HangStep::stop_timing:
      stop_timer();
      return;
    case HangStep::end_process:
      webkit_web_view_terminate_web_process(view_);
      return;
    case HangStep::start_timing:
      break;
  }
  timer_ = g_timeout_add_seconds(
      static_cast<guint>(kUnresponsiveLimit.count()),
      +[](gpointer data) -> gboolean {
        auto* self = static_cast<WebProcessWatch*>(data);
        // Zeroed first: ending the process reports its death, which may drop this watch.
        self->timer_ = 0;
        // `timer_` is already zero here, so the step is told outright that timing was on and the
        // limit has passed. `self` may be gone after this call and is not touched again.
        self->carry_out(hang_step(
            {webkit_web_view_get_is_web_process_responsive(self->view_) != FALSE, true, true}));
        return G_SOURCE_REMOVE;
      },
      this);
}

}  // namespace shell::gtk
