#include "shell/presence.h"

#include <algorithm>
#include <cstdio>

#include "presence_rules.h"
#include "tray_mark.h"

namespace shell {

namespace {

// The overlay's size for an icon known by its name alone; trays scale it to their own.
constexpr int kMarkSizeWithoutIcon = 32;

}  // namespace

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
  events.activated = [this](int, int) {
    judge_toggle();
    toggle_window(toggle_);
  };
  events.chosen = [this](std::int32_t id) {
    // What the entry said when the menu opened, whatever the focus has done since.
    if (id == kTrayToggleEntry) toggle_window(toggle_);
    if (id == kTrayStartAtLoginEntry) toggle_start_at_login();
    if (id == kTrayQuitEntry && quit_) quit_();
  };
  // The window may have been minimised or covered since the menu was last shown, and the
  // autostart entry written or removed by the page or by hand.
  events.menu_opening = [this] {
    judge_toggle();
    judge_start_at_login();
    refresh_tray();
  };
  tray_ = desktop_.add_tray_item(TrayState{}, std::move(events));
  judge_toggle();
  judge_start_at_login();
  refresh_tray();
}

void Presence::judge_start_at_login() {
  starts_at_login_ = desktop_.starts_at_login();
}

void Presence::toggle_start_at_login() {
  if (auto done = desktop_.set_start_at_login(!starts_at_login_); !done) {
    // The menu has no place for the reason: it goes where the program's other failures go, and
    // the entry goes on telling the truth.
    std::fprintf(stderr, "start at login: %s\n", done.error().text.c_str());
  }
  judge_start_at_login();
  refresh_tray();
}

void Presence::judge_toggle() {
  auto window = tray_window_.lock();
  toggle_ = tray_click(window ? window->state() : WindowState{});
}

void Presence::refresh_tray() {
  if (!tray_) return;
  TrayState state;
  state.icon_name = icon_name_;
  state.pixmap = icon_;
  state.title = name_;
  state.tooltip = tray_tooltip(name_, count_);
  const TrayLook look = tray_look(count_, urgent_);
  state.needs_attention = look.needs_attention;
  if (look.mark != TrayMark::none) {
    // Trays draw the overlay over the icon, or show the attention icon in its place: both
    // carry the mark, so that either way the user sees it.
    if (icon_) {
      state.overlay = tray_mark(look.mark, std::min(icon_->width, icon_->height));
      state.attention_pixmap = with_tray_mark(*icon_, look.mark);
    } else {
      state.overlay = tray_mark(look.mark, kMarkSizeWithoutIcon);
      state.attention_icon_name = icon_name_;
    }
  }
  state.menu = tray_menu(name_, toggle_, starts_at_login_);
  tray_->update(state);
}

void Presence::toggle_window(TrayClick what) {
  auto window = tray_window_.lock();
  if (!window) return;
  if (what == TrayClick::hide) {
    window->hide();
  } else {
    window->show();
  }
  // A window just brought forward may get the focus a moment later; the next click undoes this.
  toggle_ = what == TrayClick::hide ? TrayClick::show : TrayClick::hide;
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
  if (!native || in_front(native->state())) return;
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
  judge_toggle();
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
