#pragma once
// The application on the desktop outside its window: its own tray icon (a click shows or hides
// the window, a menu with the same, Start at login and Quit), the unread count on its launcher and
// tray icon, and its requests for the user's attention.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "shell/seam/desktop.h"
#include "shell/seam/window.h"

namespace shell {

enum class TrayClick { show, hide };

// The pages' frame-message table takes its limit from this line, as written (app/pages.cmake).
inline constexpr std::int64_t kMaxBadgeCount = 99999;

// The count of a badge: an integer from 0 to kMaxBadgeCount, else nothing.
std::optional<std::int64_t> badge_count(const nlohmann::json& value);

class Presence {
 public:
  // `icon_name` is looked up in the icon theme, `icon` shown where the theme lacks it.
  Presence(Desktop& desktop, std::string icon_name, std::optional<Pixmap> icon);
  Presence(const Presence&) = delete;
  Presence& operator=(const Presence&) = delete;
  ~Presence();

  // The tray icon for `window`, under the application's name as users read it ("Show <name>");
  // its Quit calls `quit`. Once; a second call changes nothing.
  void show_tray_icon(Window window, std::string name, std::function<void()> quit);
  // A count out of range is ignored; an unchanged one sends nothing.
  void set_badge(std::int64_t count);
  std::int64_t badge() const { return count_; }
  // Asks once, until the window has the focus; a window that has it already needs no asking.
  void request_attention(const Window& window);
  // The window got the focus: what was asked for it is over.
  void window_focused(const Window& window);

 private:
  // What the menu's first entry says, and so does: judged from the window when the menu opens,
  // kept while it is open (its popup has the focus then), turned over by each click.
  void judge_toggle();
  // What the Start at login entry shows: the desktop's word when the menu opens. Choosing it
  // turns over what it showed.
  void judge_start_at_login();
  void toggle_start_at_login();
  void refresh_tray();
  void toggle_window(TrayClick what);
  void send_launcher();

  Desktop& desktop_;
  std::string name_;
  std::string icon_name_;
  std::optional<Pixmap> icon_;
  std::int64_t count_ = 0;
  bool urgent_ = false;
  TrayClick toggle_ = TrayClick::show;
  bool starts_at_login_ = false;
  std::optional<LauncherState> sent_;
  Window tray_window_;
  std::function<void()> quit_;
  std::unique_ptr<TrayItem> tray_;
};

}  // namespace shell
