/*
 * Walks the tree of menu items that pages build, to find an item in it or to turn it into the
 * entries a desktop shows. Each walk is depth first and follows `items` in order, and it ends only
 * because no item lies beneath itself.
 */
#include "menu_items.h"

namespace shell {

// Comparing `children` compares the whole subtree, order included.
bool MenuEntry::operator==(const MenuEntry& other) const {
  return kind == other.kind && id == other.id && text == other.text && enabled == other.enabled &&
         checked == other.checked && accelerator == other.accelerator && icon == other.icon &&
         children == other.children;
}

bool MenuItem::contains(const MenuItem& other) const {
  // Compared by address: two items with equal ids are still different items.
  if (this == &other) return true;
  for (const auto& item : items) {
    if (item->contains(other)) return true;
  }
  return false;
}

std::shared_ptr<MenuItem> MenuItem::find_number(std::int32_t wanted) const {
  for (const auto& item : items) {
    if (item->number == wanted) return item;
    if (auto found = item->find_number(wanted)) return found;
  }
  return nullptr;
}

// Ids may repeat, and the first match wins: one nested in the first submenu comes before a later
// sibling. The item searched from is not itself tested.
std::shared_ptr<MenuItem> MenuItem::find_id(const std::string& wanted) const {
  for (const auto& item : items) {
    if (item->id == wanted) return item;
    if (auto found = item->find_id(wanted)) return found;
  }
  return nullptr;
}

std::vector<MenuEntry> MenuItem::entries() const {
  std::vector<MenuEntry> out;
  for (const auto& item : items) {
    MenuEntry entry;
    entry.id = item->number;
    entry.text = item->text;
    entry.enabled = item->enabled;
    entry.checked = item->checked;
    entry.accelerator = item->accelerator;
    entry.icon = item->icon;
    switch (item->kind) {
      case Kind::check:
        entry.kind = MenuEntry::Kind::check;
        break;
      case Kind::separator:
        entry.kind = MenuEntry::Kind::separator;
        break;
      case Kind::submenu:
      case Kind::menu:
        entry.kind = MenuEntry::Kind::submenu;
        entry.children = item->entries();
        break;
      case Kind::item:
      // Quit looks like a plain item to the desktop; the difference is made when its number comes
      // back.
      case Kind::quit:
        entry.kind = MenuEntry::Kind::item;
        break;
    }
    out.push_back(std::move(entry));
  }
  return out;
}

}  // namespace shell
