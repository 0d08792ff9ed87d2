#include "presence_rules.h"

namespace shell {

TrayClick tray_click(const WindowPresence& window) {
  return window.shown && !window.minimized && window.active ? TrayClick::hide : TrayClick::show;
}

std::string tray_tooltip(std::string_view product, std::int64_t count) {
  if (count <= 0) return std::string(product);
  return std::to_string(count) + " unread";
}

std::vector<MenuEntry> tray_menu(std::string_view product, const WindowPresence& window) {
  const char* verb = tray_click(window) == TrayClick::hide ? "Hide " : "Show ";
  MenuEntry toggle;
  toggle.id = kTrayToggleEntry;
  toggle.text = verb + std::string(product);
  MenuEntry quit;
  quit.id = kTrayQuitEntry;
  quit.text = "Quit";
  return {toggle, quit};
}

}  // namespace shell
