#pragma once
// The windows the application opens.

#include <string_view>
#include <vector>

#include "shell/window_settings.h"

namespace quillmoor {

inline constexpr std::string_view kMainWindow = "main";
// The application's name as users read it: the window's title, the tray icon's menu.
inline constexpr std::string_view kDisplayName = "Quillmoor";

std::vector<shell::WindowSettings> window_list();

}  // namespace quillmoor
