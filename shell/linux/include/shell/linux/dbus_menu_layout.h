#pragma once
// Menus as the desktop's menu protocol (com.canonical.dbusmenu) carries them: a plain tree,
// turned into D-Bus values by the backend.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "shell/seam/desktop.h"

namespace shell::linux_desktop {

// The value of one entry property: a string, a boolean, an integer, a shortcut list (aas), or a
// picture that the backend sends as PNG bytes.
using MenuProperty =
    std::variant<std::string, bool, std::int32_t, std::vector<std::vector<std::string>>, Pixmap>;

struct MenuLayoutNode {
  std::int32_t id = 0;
  // Only the properties that differ from the protocol's defaults, in a fixed order.
  std::vector<std::pair<std::string, MenuProperty>> properties;
  std::vector<MenuLayoutNode> children;
};

// The whole menu under the protocol's root, id 0.
MenuLayoutNode menu_layout(const std::vector<MenuEntry>& menu);

// The protocol, and the toolkits of this desktop, read "_" as the mark of an access key; a page's
// text is shown as it is written.
std::string menu_label(std::string_view text);

}  // namespace shell::linux_desktop
