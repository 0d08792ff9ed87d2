#pragma once
// A menu popped up over a window, as GTK's popover menu, its entries as actions of the popover's
// own group. One at a time per window: a new one replaces the last.

#include <gtk/gtk.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "gobject_ref.h"
#include "shell/seam/desktop.h"
#include "shell/seam/window.h"

namespace shell::gtk {

class PopupMenu {
 public:
  using Chosen = std::function<void(std::optional<std::int32_t>)>;
  // Over `parent`, pointing at `at` in its coordinates.
  PopupMenu(GtkWidget* parent, const std::vector<MenuEntry>& menu, MenuPoint at, Chosen chosen);
  PopupMenu(const PopupMenu&) = delete;
  PopupMenu& operator=(const PopupMenu&) = delete;
  ~PopupMenu();

 private:
  void finish(std::optional<std::int32_t> chosen);
  void add_actions(const std::vector<MenuEntry>& menu);

  GtkWidget* parent_;
  GtkWidget* popover_ = nullptr;  // a child of parent_ until this goes
  Ref<GSimpleActionGroup> actions_;
  Chosen chosen_;
  std::vector<SignalConnection> connections_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // for work posted from here
};

// Where the pointer is over `widget`, in its coordinates; nothing when it is elsewhere.
std::optional<MenuPoint> pointer_over(GtkWidget* widget);

}  // namespace shell::gtk
