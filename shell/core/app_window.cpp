#include <utility>

#include "application_impl.h"
#include "origin.h"
#include "shell/backend/site_identity.h"
#include "shell/backend/web_process_deaths.h"

namespace shell {

AppWindow::AppWindow(Application::Impl& app, std::string label, std::string content_url,
                     FrameWatch* watch, std::shared_ptr<std::weak_ptr<WindowBackend>> slot)
    : app_(app),
      label_(std::move(label)),
      watch_(watch),
      slot_(std::move(slot)),
      recovery_(web_process_recovery(std::move(content_url), app.context.gave_up_query)) {
  if (app.context.watched_frame) {
    frame_origin_ = origin_of(app.context.local_scheme, app.context.watched_frame->url);
  }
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

}  // namespace shell
