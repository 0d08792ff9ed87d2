/*
 * Builds the D-Bus menu tree from the shell's menu entries. menu_layout makes the root and hands
 * each top-level entry to node_of, which calls itself for a submenu's children. A property is
 * added only when it says something beyond the default, so an enabled entry carries no "enabled".
 */
#include "shell/linux/dbus_menu_layout.h"

namespace shell::linux_desktop {

namespace {

MenuLayoutNode node_of(const MenuEntry& entry) {
  MenuLayoutNode node;
  node.id = entry.id;
  auto& p = node.properties;
  if (entry.kind == MenuEntry::Kind::separator) {
    p.emplace_back("type", std::string("separator"));
    // A separator ends here with its type alone; a label or children on the entry are dropped.
    return node;
  }
  p.emplace_back("label", menu_label(entry.text));
  if (!entry.enabled) p.emplace_back("enabled", false);
  if (entry.kind == MenuEntry::Kind::check) {
    p.emplace_back("toggle-type", std::string("checkmark"));
    p.emplace_back("toggle-state", std::int32_t{entry.checked ? 1 : 0});
  }
  if (entry.accelerator) {
    // Modifiers first, key last, as one chord in a list of chords: Control with q gives
    // [["Control", "q"]].
    std::vector<std::string> keys = entry.accelerator->modifiers;
    keys.push_back(entry.accelerator->key);
    p.emplace_back("shortcut", std::vector<std::vector<std::string>>{std::move(keys)});
  }
  if (entry.icon) p.emplace_back("icon-data", *entry.icon);
  if (entry.kind == MenuEntry::Kind::submenu) {
    p.emplace_back("children-display", std::string("submenu"));
    for (const MenuEntry& child : entry.children) node.children.push_back(node_of(child));
  }
  return node;
}

}  // namespace

MenuLayoutNode menu_layout(const std::vector<MenuEntry>& menu) {
  MenuLayoutNode root;
  root.properties.emplace_back("children-display", std::string("submenu"));
  for (const MenuEntry& entry : menu) root.children.push_back(node_of(entry));
  return root;
}

std::string menu_label(std::string_view text) {
  std::string out;
  for (char c : text) {
    // Doubling makes the underscore literal: "save_as" becomes "save__as".
    if (c == '_') out += '_';
    out += c;
  }
  return out;
}

}  // namespace shell::linux_desktop
