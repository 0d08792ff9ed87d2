#pragma once
// The decisions behind the application's tray icon, each a plain function of what it is given.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "shell/desktop.h"
#include "shell/window.h"

namespace shell {

enum class TrayClick { show, hide };

// A click on the tray icon hides a window that is in front, and brings any other to the front.
TrayClick tray_click(const WindowPresence& window);

// "3 unread" while there are unread items, else the product's name.
std::string tray_tooltip(std::string_view product, std::int64_t count);

inline constexpr std::int32_t kTrayToggleEntry = 1;
inline constexpr std::int32_t kTrayQuitEntry = 2;

// "Show <product>" or "Hide <product>", as a click would do, then "Quit".
std::vector<MenuEntry> tray_menu(std::string_view product, const WindowPresence& window);

}  // namespace shell
