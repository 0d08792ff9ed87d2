#pragma once
// The decisions behind the application's tray icon, each a plain function of what it is given.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "shell/presence.h"
#include "shell/seam/desktop.h"
#include "shell/seam/window.h"

namespace shell {

// A tray's own popup takes the focus as it opens, before the item hears of the click or of the
// menu: a window that lost the focus this short while ago is still the one in front.
inline constexpr std::chrono::milliseconds kTrayFocusGrace{1000};

// A click on the tray icon hides a window that is in front, and brings any other to the front.
TrayClick tray_click(const WindowState& window);

// "3 unread" while there are unread items, else the product's name.
std::string tray_tooltip(std::string_view product, std::int64_t count);

inline constexpr std::int32_t kTrayToggleEntry = 1;
inline constexpr std::int32_t kTrayQuitEntry = 2;
inline constexpr std::int32_t kTrayStartAtLoginEntry = 3;

// "Show <product>" or "Hide <product>", for what choosing it does; "Start at login", checked
// while the desktop starts the program at login; then "Quit".
std::vector<MenuEntry> tray_menu(std::string_view product, TrayClick toggle, bool starts_at_login);

// The mark drawn over the tray icon's corner.
enum class TrayMark { none, unread, attention };

struct TrayLook {
  bool needs_attention = false;
  TrayMark mark = TrayMark::none;
  bool operator==(const TrayLook&) const = default;
};

// Unread items or a request for attention ask for the user's eye; the count is the more telling
// of the two marks.
TrayLook tray_look(std::int64_t unread, bool urgent);

}  // namespace shell
