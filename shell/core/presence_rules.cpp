/*
 * Works out what a tray click does and what the tray's tooltip, menu and mark show, from the
 * arguments alone and with no state kept. tray_menu takes a TrayClick, so its first entry can name
 * the action that tray_click picked.
 */
#include "presence_rules.h"

namespace shell {

TrayClick tray_click(const WindowState& window) {
  // An absent inactive_for leaves only in_front to decide. The bound is exclusive: focus lost 999
  // ms ago still counts, 1000 ms ago does not.
  const bool focused =
      in_front(window) || (window.inactive_for && *window.inactive_for < kTrayFocusGrace);
  const bool shown = window.visible && window.on_screen;
  return shown && !window.minimized && focused ? TrayClick::hide : TrayClick::show;
}

std::string tray_tooltip(std::string_view product, std::int64_t count) {
  if (count <= 0) return std::string(product);
  return std::to_string(count) + " unread";
}

std::vector<MenuEntry> tray_menu(std::string_view product, TrayClick toggle, bool starts_at_login) {
  MenuEntry entry;
  entry.id = kTrayToggleEntry;
  entry.text = (toggle == TrayClick::hide ? "Hide " : "Show ") + std::string(product);
  MenuEntry at_login;
  at_login.kind = MenuEntry::Kind::check;
  at_login.id = kTrayStartAtLoginEntry;
  at_login.text = "Start at login";
  at_login.checked = starts_at_login;
  MenuEntry quit;
  quit.id = kTrayQuitEntry;
  quit.text = "Quit";
  return {entry, at_login, quit};
}

TrayLook tray_look(std::int64_t unread, bool urgent) {
  // Tested before urgent, so unread items win when both hold.
  if (unread > 0) return {true, TrayMark::unread};
  if (urgent) return {true, TrayMark::attention};
  return {};
}

}  // namespace shell
