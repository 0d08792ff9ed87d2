/*
 * Shows menu entries as a GTK popover and reports the outcome at most once, as an entry's id or as
 * nothing. The entries are walked twice: one pass makes the actions, the other a menu model whose
 * items name them, and GTK joins the two through the action group put on the parent. Activating an
 * action and closing the popover both lead to finish, where the first to arrive wins. A separate
 * helper finds the pointer's place in a widget's coordinates.
 */
#include "popup_menu.h"

#include <string>

#include "gtk_accelerator.h"
#include "main_loop.h"
#include "shell/linux/dbus_menu_layout.h"

namespace shell::gtk {

namespace {

constexpr const char* kGroup = "shell-popup";

// Both passes must form the same name: id 7 becomes the action `entry-7`, which the model calls
// `shell-popup.entry-7`. Submenus share the one group, so a repeated id anywhere in the tree would
// replace the earlier action.
std::string action_name(std::int32_t id) {
  return "entry-" + std::to_string(id);
}

// Separators end a section: GTK draws the line between sections.
Ref<GMenu> model_of(const std::vector<MenuEntry>& menu) {
  auto model = Ref<GMenu>::adopt(g_menu_new());
  auto section = Ref<GMenu>::adopt(g_menu_new());
  // Appends only a section that has items, so leading, trailing or doubled separators leave no
  // empty one: A, separator, separator, B gives two sections.
  const auto close_section = [&] {
    if (g_menu_model_get_n_items(G_MENU_MODEL(section.get())) == 0) return;
    g_menu_append_section(model.get(), nullptr, G_MENU_MODEL(section.get()));
    section = Ref<GMenu>::adopt(g_menu_new());
  };
  for (const MenuEntry& entry : menu) {
    if (entry.kind == MenuEntry::Kind::separator) {
      close_section();
      continue;
    }
    const std::string label = linux_desktop::menu_label(entry.text);
    Ref<GMenuItem> item;
    if (entry.kind == MenuEntry::Kind::submenu) {
      auto submenu = model_of(entry.children);
      item = Ref<GMenuItem>::adopt(
          g_menu_item_new_submenu(label.c_str(), G_MENU_MODEL(submenu.get())));
    } else {
      const std::string action = std::string(kGroup) + "." + action_name(entry.id);
      item = Ref<GMenuItem>::adopt(g_menu_item_new(label.c_str(), action.c_str()));
      if (entry.accelerator) {
        g_menu_item_set_attribute(item.get(), "accel", "s",
                                  gtk_accelerator(*entry.accelerator).c_str());
      }
    }
    g_menu_append_item(section.get(), item.get());
  }
  close_section();
  return model;
}

}  // namespace

PopupMenu::PopupMenu(GtkWidget* parent, const std::vector<MenuEntry>& menu, MenuPoint at,
                     Chosen chosen)
    : parent_(parent),
      actions_(Ref<GSimpleActionGroup>::adopt(g_simple_action_group_new())),
      chosen_(std::move(chosen)) {
  add_actions(menu);
  gtk_widget_insert_action_group(parent_, kGroup, G_ACTION_GROUP(actions_.get()));
  auto model = model_of(menu);
  popover_ = gtk_popover_menu_new_from_model(G_MENU_MODEL(model.get()));
  gtk_widget_set_parent(popover_, parent_);
  gtk_popover_set_has_arrow(GTK_POPOVER(popover_), FALSE);
  gtk_widget_set_halign(popover_, GTK_ALIGN_START);
  gtk_popover_set_position(GTK_POPOVER(popover_), GTK_POS_BOTTOM);
  const GdkRectangle point{static_cast<int>(at.x), static_cast<int>(at.y), 1, 1};
  gtk_popover_set_pointing_to(GTK_POPOVER(popover_), &point);
  // A menu closed without a choice says so, after any choice that closed it has been made.
  connections_.push_back(connect(
      popover_, "closed",
      +[](GtkPopover*, gpointer self) {
        auto* popup = static_cast<PopupMenu*>(self);
        // The weak pointer expires with the menu, so work still queued after its destruction does
        // not touch it. If a choice came first, finish has already emptied the callback and this
        // does nothing.
        post_to_loop([popup, alive = std::weak_ptr<bool>(popup->alive_)] {
          if (!alive.expired()) popup->finish(std::nullopt);
        });
      },
      this));
  gtk_popover_popup(GTK_POPOVER(popover_));
}

PopupMenu::~PopupMenu() {
  // Disconnected first, so that taking the popover down cannot call back into a half-destroyed
  // object; a menu destroyed while open reports nothing.
  connections_.clear();
  // The group name is the same for every menu, so an earlier menu on this parent must be destroyed
  // before the next is built, or this would remove the newer group.
  gtk_widget_insert_action_group(parent_, kGroup, nullptr);
  if (popover_) gtk_widget_unparent(popover_);
}

void PopupMenu::add_actions(const std::vector<MenuEntry>& menu) {
  for (const MenuEntry& entry : menu) {
    if (entry.kind == MenuEntry::Kind::submenu) {
      add_actions(entry.children);
      continue;
    }
    if (entry.kind == MenuEntry::Kind::separator) continue;
    const std::string name = action_name(entry.id);
    // A check entry shows its mark through the action's boolean state.
    GSimpleAction* action = entry.kind == MenuEntry::Kind::check
                                ? g_simple_action_new_stateful(name.c_str(), nullptr,
                                                               g_variant_new_boolean(entry.checked))
                                : g_simple_action_new(name.c_str(), nullptr);
    g_simple_action_set_enabled(action, entry.enabled);
    g_object_set_data(G_OBJECT(action), "shell-entry-id", GINT_TO_POINTER(entry.id));
    // With a handler connected, GSimpleAction does not toggle a boolean state itself, so a check
    // mark stays as the entry gave it.
    connections_.push_back(connect(
        action, "activate",
        +[](GSimpleAction* activated, GVariant*, gpointer self) {
          const auto id = static_cast<std::int32_t>(
              GPOINTER_TO_INT(g_object_get_data(G_OBJECT(activated), "shell-entry-id")));
          static_cast<PopupMenu*>(self)->finish(id);
        },
        this));
    g_action_map_add_action(G_ACTION_MAP(actions_.get()), G_ACTION(action));
    g_object_unref(action);
  }
}

void PopupMenu::finish(std::optional<std::int32_t> chosen) {
  if (!chosen_) return;
  // Moved out before the call because the callback may destroy this menu; no member is touched
  // after it. Emptying the member makes later calls return at once.
  auto callback = std::move(chosen_);
  chosen_ = nullptr;
  callback(chosen);
}

std::optional<MenuPoint> pointer_over(GtkWidget* widget) {
  GtkNative* native = gtk_widget_get_native(widget);
  if (!native) return std::nullopt;
  GdkSurface* surface = gtk_native_get_surface(native);
  GdkSeat* seat =
      surface ? gdk_display_get_default_seat(gdk_surface_get_display(surface)) : nullptr;
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  if (!pointer) return std::nullopt;
  double x = 0, y = 0;
  if (!gdk_surface_get_device_position(surface, pointer, &x, &y, nullptr)) return std::nullopt;
  // The surface may reach past the window's own widget (its shadow); then into the widget's terms.
  double dx = 0, dy = 0;
  // With the pointer at surface x 120 and a transform of 20, x in the native widget is 100; a
  // widget starting 30 further in then gets 70.
  gtk_native_get_surface_transform(native, &dx, &dy);
  graphene_point_t in_native =
      GRAPHENE_POINT_INIT(static_cast<float>(x - dx), static_cast<float>(y - dy));
  graphene_point_t in_widget;
  if (!gtk_widget_compute_point(GTK_WIDGET(native), widget, &in_native, &in_widget)) {
    return std::nullopt;
  }
  return MenuPoint{in_widget.x, in_widget.y};
}

}  // namespace shell::gtk
