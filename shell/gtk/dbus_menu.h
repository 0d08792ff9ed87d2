#pragma once
// A menu exported on the session bus with the com.canonical.dbusmenu protocol, which tray hosts
// read to show a StatusNotifierItem's menu.

#include <gio/gio.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "gobject_ref.h"
#include "shell/linux/dbus_menu_layout.h"
#include "shell/seam/desktop.h"

namespace shell::gtk {

class DbusMenu {
 public:
  struct Events {
    std::function<void(std::int32_t id)> clicked;
    std::function<void()> opening;  // the host is about to show the menu; set() may follow
  };
  DbusMenu(Ref<GDBusConnection> bus, std::string path, Events events);
  DbusMenu(const DbusMenu&) = delete;
  DbusMenu& operator=(const DbusMenu&) = delete;
  ~DbusMenu();

  const std::string& path() const { return path_; }
  // Replaces the menu; hosts hear of it only when the layout has changed.
  void set(const std::vector<MenuEntry>& menu);

 private:
  static void on_call(GDBusConnection*, const char*, const char*, const char*, const char* method,
                      GVariant* args, GDBusMethodInvocation* invocation, gpointer self);
  static GVariant* on_get_property(GDBusConnection*, const char*, const char*, const char*,
                                   const char* name, GError**, gpointer self);
  GVariant* layout(std::int32_t parent, int depth, GVariant* names) const;
  const linux_desktop::MenuLayoutNode* find(std::int32_t id) const;

  Ref<GDBusConnection> bus_;
  std::string path_;
  Events events_;
  guint registration_ = 0;
  linux_desktop::MenuLayoutNode root_;
  std::uint32_t revision_ = 1;
};

// A picture as PNG bytes, as menus and notifications carry them.
GVariant* png_bytes(const Pixmap& pixmap);

}  // namespace shell::gtk
