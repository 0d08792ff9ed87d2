#include <algorithm>
#include <cstdio>
#include <utility>

#include "application_impl.h"
#include "origin.h"
#include "shell/rules/site_identity.h"
#include "shell/rules/web_process_deaths.h"

namespace shell {

AppWindow::AppWindow(Application::Impl& app, std::string label, std::string content_url,
                     bool watched, std::shared_ptr<std::weak_ptr<WindowBackend>> slot)
    : app_(app),
      label_(std::move(label)),
      slot_(std::move(slot)),
      recovery_(web_process_recovery(std::move(content_url), app.context.gave_up_query)) {
  const auto& frame = app.context.watched_frame;
  if (!frame) return;
  frame_origin_ = origin_of(app.context.local_scheme, frame->url);
  if (!watched) return;
  program_ = app.context.identity.product_name;
  std::ranges::transform(program_, program_.begin(), [](unsigned char c) {
    return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  });
  watch_.emplace(frame->url, frame->no_answer, static_cast<FrameWatchDelegate&>(*this));
}

AppWindow::~AppWindow() {
  // A timer that ran out later would reach a watch that is gone.
  if (frame_timer_) app_.backend->platform().cancel_timer(frame_timer_);
}

std::optional<LocalResponse> AppWindow::own_page(std::string_view url) {
  auto path = own_page_path(app_.context.own_pages_url, url);
  if (!path) return std::nullopt;
  return resolve_local_request(app_.context.assets, *path);
}

void AppWindow::on_message(PageMessage message) {
  app_.on_page_message(*slot_, std::move(message));
}

void AppWindow::on_closed() {
  app_.on_window_closed(slot_->lock().get());
}

NavigationVerdict AppWindow::on_navigation(const NavigationRequest& request) {
  return app_.on_navigation(request);
}

std::string AppWindow::on_web_process_gone() {
  return recovery_();
}

void AppWindow::on_document(const std::string& uri) {
  app_.modules->document_replaced(label_);
  if (watch_) watch_->document_replaced(has_query(uri, app_.context.gave_up_query));
  // Once there is a page to tell: what the handler tells it is for that page's listeners.
  // The starts that came meanwhile follow the first, so that the last one's word stands.
  if (std::exchange(app_.first_start_told, true) || !app_.on_start) return;
  app_.on_start(*app_.owner, app_.context.arguments);
  for (const auto& arguments : std::exchange(app_.early_starts, {})) {
    app_.on_start(*app_.owner, arguments);
  }
}

void AppWindow::on_frame_request(const FrameRequestReport& report) {
  if (watch_) watch_->report(report);
}

// The frameless window has no bar of its own to name a site in: its page does, above the frame,
// whenever the frame holds another origin's document.
void AppWindow::on_frame_document(const std::string& url) {
  if (!watch_) return;
  const auto site = foreign_frame_site(frame_origin_, url);
  Json word{{"site", nullptr}};
  if (site) word = {{"site", site->site}, {"secure", site->connection == Connection::secure}};
  app_.modules->emit_kept(label_, kFrameSiteEvent, word);
}

void AppWindow::on_focused() {
  app_.presence->window_focused(Window(*slot_));
}

FrameWatchDelegate::Clock::time_point AppWindow::now() {
  return Clock::now();
}

void AppWindow::set_timer(std::optional<std::chrono::milliseconds> after) {
  Platform& platform = app_.backend->platform();
  if (frame_timer_) platform.cancel_timer(frame_timer_);
  frame_timer_ = 0;
  if (!after) return;
  frame_timer_ = platform.start_timer(*after, [this] {
    frame_timer_ = 0;
    watch_->timer_fired();
  });
}

bool AppWindow::window_in_sight() {
  auto window = slot_->lock();
  return window && in_sight(window->state());
}

void AppWindow::tell_page(const Json& message) {
  app_.modules->emit_kept(label_, kFrameEvent, message);
}

void AppWindow::log(const std::string& line) {
  std::fprintf(stderr, "%s: %s\n", program_.c_str(), line.c_str());
  std::fflush(stderr);
}

void AppWindow::show_phase(FramePhase phase, const std::string& reason) {
  if (auto window = slot_->lock()) window->view().frame_phase(phase, reason);
}

void AppWindow::open_sign_in(const std::string& url) {
  auto window = slot_->lock();
  if (!window) return;
  // Called from the loop only, and never once the window has gone: this, which lives as long as
  // the application, is there for the answer.
  window->open_sign_in(url, frame_origin_, [this](std::optional<std::string> came_back_to) {
    watch_->sign_in_ended(came_back_to);
  });
}

}  // namespace shell
