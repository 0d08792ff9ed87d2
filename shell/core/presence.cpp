#include "shell/presence.h"

#include "presence_rules.h"

namespace shell {

std::optional<std::int64_t> badge_count(const nlohmann::json& value) {
  // A page's number arrives as an integer when it has no fraction; 3.5, "3", true and the like
  // are no count.
  if (!value.is_number_integer()) return std::nullopt;
  if (value.is_number_unsigned()) {
    const auto count = value.get<std::uint64_t>();
    if (count > static_cast<std::uint64_t>(kMaxBadgeCount)) return std::nullopt;
    return static_cast<std::int64_t>(count);
  }
  const auto count = value.get<std::int64_t>();
  if (count < 0 || count > kMaxBadgeCount) return std::nullopt;
  return count;
}

Presence::Presence(Desktop& desktop, std::string icon_name, std::optional<Pixmap> icon)
    : desktop_(desktop), icon_name_(std::move(icon_name)), icon_(std::move(icon)) {}

Presence::~Presence() = default;

void Presence::show_tray_icon(Window window, std::string name, std::function<void()> quit) {
  if (tray_) return;
  tray_window_ = std::move(window);
  name_ = std::move(name);
  quit_ = std::move(quit);
  TrayEvents events;
  events.activated = [this](int, int) { tray_clicked(); };
  events.chosen = [this](std::int32_t id) {
    if (id == kTrayToggleEntry) tray_clicked();
    if (id == kTrayQuitEntry && quit_) quit_();
  };
  // The window may have been minimised or covered since the menu was last shown.
  events.menu_opening = [this] { refresh_tray(); };
  tray_ = desktop_.add_tray_item(TrayState{}, std::move(events));
  refresh_tray();
}

void Presence::refresh_tray() {
  if (!tray_) return;
  auto window = tray_window_.lock();
  TrayState state;
  state.icon_name = icon_name_;
  state.pixmap = icon_;
  state.title = name_;
  state.tooltip = tray_tooltip(name_, count_);
  state.needs_attention = count_ > 0 || urgent_;
  state.menu = tray_menu(name_, window ? window->presence() : WindowPresence{});
  tray_->update(state);
}

void Presence::tray_clicked() {
  auto window = tray_window_.lock();
  if (!window) return;
  if (tray_click(window->presence()) == TrayClick::hide) {
    window->hide();
  } else {
    window->show();
  }
  refresh_tray();
}

void Presence::set_badge(std::int64_t count) {
  if (count < 0 || count > kMaxBadgeCount || count == count_) return;
  count_ = count;
  send_launcher();
  refresh_tray();
}

void Presence::request_attention(const Window& window) {
  auto native = window.lock();
  if (!native || native->presence().active) return;
  native->set_urgent(true);
  urgent_ = true;
  send_launcher();
  refresh_tray();
}

void Presence::window_focused(const Window& window) {
  if (auto native = window.lock()) native->set_urgent(false);
  if (urgent_) {
    urgent_ = false;
    send_launcher();
  }
  refresh_tray();
}

void Presence::send_launcher() {
  const LauncherState state{count_, urgent_};
  // Docks keep what they were told; the same state again would only cost a signal.
  if (sent_ == state) return;
  sent_ = state;
  desktop_.set_launcher(state);
}

}  // namespace shell
