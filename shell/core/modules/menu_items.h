#pragma once
// The menus, menu items and tray icons that pages hold as resources, shared by the menu and tray
// modules.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/resources.h"
#include "shell/seam/desktop.h"

namespace shell {

struct MenuItem final : Resource {
  enum class Kind { menu, item, check, separator, submenu, quit };
  Kind kind = Kind::item;
  Rid rid = 0;
  std::string id;           // the page's name for it, in events and `get`
  std::int32_t number = 0;  // the desktop's name for it, unique in the run
  std::string text;
  bool enabled = true;
  bool checked = false;
  std::optional<Accelerator> accelerator;
  std::string accelerator_text;  // as the page wrote it
  std::optional<Pixmap> icon;
  std::vector<std::shared_ptr<MenuItem>> items;  // menus and submenus

  bool holds_items() const { return kind == Kind::menu || kind == Kind::submenu; }
  // Whether `other` is this item or somewhere under it.
  bool contains(const MenuItem& other) const;
  // The item numbered `number` here or below.
  std::shared_ptr<MenuItem> find_number(std::int32_t number) const;
  std::shared_ptr<MenuItem> find_id(const std::string& id) const;
  // The entries of a menu or submenu, for the desktop.
  std::vector<MenuEntry> entries() const;
};

struct TrayIcon final : Resource {
  Rid rid = 0;
  std::string id;
  std::string owner;  // the window whose page made it
  TrayState state;
  std::shared_ptr<MenuItem> menu;
  std::unique_ptr<TrayItem> item;  // on the desktop while this lives
};

}  // namespace shell
