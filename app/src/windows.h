#pragma once
// The windows the application opens.

#include <string_view>
#include <vector>

#include "shell/window_settings.h"

namespace quillmoor {

inline constexpr std::string_view kMainWindow = "main";

std::vector<shell::WindowSettings> window_list();

}  // namespace quillmoor
