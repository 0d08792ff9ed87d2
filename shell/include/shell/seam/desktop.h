#pragma once
// The desktop's services outside any window, as a backend offers them: tray items with their
// menus, and the application's entry in the dock or task bar. The core decides what they show;
// a backend only puts it on the desktop and reports the user's clicks.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "shell/assets.h"
#include "shell/expected.h"
#include "shell/resources.h"

namespace shell {

// A picture for the desktop: width x height pixels of RGBA, not premultiplied, rows top down.
struct Pixmap {
  int width = 0;
  int height = 0;
  Bytes rgba;
  bool operator==(const Pixmap&) const = default;
};

// A picture that a page holds as a resource (the image module makes them), as pixels.
struct ImageResource : Resource {
  virtual Pixmap pixmap() const = 0;
};

// A key combination as menus show it beside an entry: modifiers by their freedesktop names
// ("Control", "Shift", "Alt", "Super"), then the key ("q", "F5", "Delete").
struct Accelerator {
  std::vector<std::string> modifiers;
  std::string key;
  bool operator==(const Accelerator&) const = default;
};

// One entry of a menu as the desktop shows it.
struct MenuEntry {
  enum class Kind { item, check, separator, submenu };
  Kind kind = Kind::item;
  std::int32_t id = 0;  // above 0 and unique in its tree; what a choice reports
  std::string text;
  bool enabled = true;
  bool checked = false;  // check entries
  std::optional<Accelerator> accelerator;
  std::optional<Pixmap> icon;
  std::vector<MenuEntry> children;  // submenus
  bool operator==(const MenuEntry&) const;
};

// What a tray item shows.
struct TrayState {
  std::string icon_name;         // from the icon theme; empty for none
  std::optional<Pixmap> pixmap;  // used where the theme has no such icon
  std::string title;
  std::string tooltip;
  bool needs_attention = false;
  // Shown in place of the icon while the item needs attention; empty and none: the icon itself.
  std::string attention_icon_name;
  std::optional<Pixmap> attention_pixmap;
  std::optional<Pixmap> overlay;  // drawn over the icon's bottom-right quarter
  bool visible = true;
  bool menu_on_primary_click = false;  // a click opens the menu instead of activating the item
  std::vector<MenuEntry> menu;         // empty: no menu
};

struct TrayEvents {
  std::function<void(int x, int y)> activated;  // a primary click, at the pointer on the screen
  std::function<void(std::int32_t id)> chosen;  // a menu entry
  std::function<void()> menu_opening;           // the desktop is about to show the menu
};

// A tray item on the desktop while it lives. It is shown whenever the desktop has a tray, and
// again when a tray starts later or anew.
class TrayItem {
 public:
  virtual ~TrayItem() = default;
  virtual void update(const TrayState& state) = 0;
};

// The application's entry in the dock or task bar.
struct LauncherState {
  std::int64_t count = 0;  // 0 shows no badge
  bool urgent = false;
  bool operator==(const LauncherState&) const = default;
};

// What a desktop may lack. The backend names what its desktop cannot do; the core refuses the
// calls that need it, in its own words.
enum class DesktopFeature {
  menu_bar,        // a menu bar of the application or its windows
  template_icons,  // tray icons drawn as a mask that the desktop colours
};

class Desktop {
 public:
  virtual ~Desktop() = default;
  // What this desktop cannot do. Usable before the backend is prepared.
  virtual std::span<const DesktopFeature> unsupported_features() const = 0;
  virtual std::unique_ptr<TrayItem> add_tray_item(const TrayState& state, TrayEvents events) = 0;
  // Whether a tray host is there now to show a tray item (and so a way back to a hidden window).
  virtual bool tray_host_present() const = 0;
  // The backend keeps the last state and tells a dock that starts later.
  virtual void set_launcher(const LauncherState& state) = 0;
  // Whether the desktop starts the program when the user logs in; turning it on or off says
  // what stood in the way.
  virtual bool starts_at_login() const = 0;
  virtual Expected<Ok> set_start_at_login(bool on) = 0;
};

}  // namespace shell
