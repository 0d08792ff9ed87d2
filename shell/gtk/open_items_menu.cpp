/*
 * Swaps WebKit's own opening items in a context menu for ones that hand the address to Popups.
 * Before the menu shows, the handler goes through its items, takes each address from the hit test
 * result and puts a routed item at the same position. Choosing that item later opens the address,
 * provided the Popups is still there. The closures own their data but hold the Popups weakly, so a
 * menu left open does not keep it alive.
 */
#include "open_items_menu.h"

#include <string>
#include <utility>

#include "popup_window.h"

namespace shell::gtk {

namespace {

// Has its own copy of the address, since the choice may come after the hit test result has gone.
struct Choice {
  std::weak_ptr<Popups*> popups;
  std::string url;
};

// The address an Open item is for, and the item's words; nothing for any other item.
const char* address_of(WebKitContextMenuAction action, WebKitHitTestResult* hit) {
  switch (action) {
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK:
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW:
      return webkit_hit_test_result_get_link_uri(hit);
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_IMAGE_IN_NEW_WINDOW:
      return webkit_hit_test_result_get_image_uri(hit);
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_VIDEO_IN_NEW_WINDOW:
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_AUDIO_IN_NEW_WINDOW:
      return webkit_hit_test_result_get_media_uri(hit);
    // Null makes on_context_menu leave the item as it is.
    default:
      return nullptr;
  }
}

const char* words_of(WebKitContextMenuAction action) {
  switch (action) {
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK:
      return "Open Link";
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW:
      return "Open Link in New Window";
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_IMAGE_IN_NEW_WINDOW:
      return "Open Image in New Window";
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_VIDEO_IN_NEW_WINDOW:
      return "Open Video in New Window";
    // Means audio only because on_context_menu asks for words after address_of has given an
    // address; an action added there needs its words here too.
    default:
      return "Open Audio in New Window";
  }
}

void on_chosen(GSimpleAction*, GVariant*, gpointer data) {
  const auto& choice = *static_cast<const Choice*>(data);
  // Both tests are needed: the shared pointer may have gone, or it may remain with the pointer
  // inside it cleared.
  auto popups = choice.popups.lock();
  if (popups && *popups) (*popups)->open_from_menu(choice.url);
}

// A floating item, for the menu to take. It holds its action, and the action its choice, for as
// long as the menu is there.
WebKitContextMenuItem* routed_item(WebKitContextMenuAction action, Choice choice) {
  // adopt takes over the new action's reference and drops it at the return; the menu item keeps
  // one of its own.
  auto chosen = Ref<GSimpleAction>::adopt(g_simple_action_new("open-elsewhere", nullptr));
  g_signal_connect_data(
      chosen.get(), "activate", G_CALLBACK(on_chosen),
      std::make_unique<Choice>(std::move(choice)).release(),
      [](gpointer data, GClosure*) { std::unique_ptr<Choice>(static_cast<Choice*>(data)); },
      GConnectFlags(0));
  return webkit_context_menu_item_new_from_gaction(G_ACTION(chosen.get()), words_of(action),
                                                   nullptr);
}

struct Routes {
  std::weak_ptr<Popups*> popups;
};

gboolean on_context_menu(WebKitWebView*, WebKitContextMenu* menu, WebKitHitTestResult* hit,
                         gpointer data) {
  const auto& routes = *static_cast<const Routes*>(data);
  const guint items = webkit_context_menu_get_n_items(menu);
  // One item leaves and one enters at the same position, so the count read beforehand stays right:
  // of 5 items, removing the one at 1 leaves 4, the insertion makes 5 again, and the next is still
  // at 2.
  for (guint i = 0; i < items; ++i) {
    WebKitContextMenuItem* item = webkit_context_menu_get_item_at_position(menu, i);
    const WebKitContextMenuAction action = webkit_context_menu_item_get_stock_action(item);
    const char* address = address_of(action, hit);
    if (!address) continue;
    WebKitContextMenuItem* routed = routed_item(action, Choice{routes.popups, address});
    webkit_context_menu_remove(menu, item);
    webkit_context_menu_insert(menu, routed, static_cast<gint>(i));
  }
  return FALSE;  // the menu shows, with its items in their places
}

}  // namespace

SignalConnection route_open_items(WebKitWebView* view, std::weak_ptr<Popups*> popups) {
  auto owned = std::make_unique<Routes>(Routes{std::move(popups)});
  const gulong id = g_signal_connect_data(
      view, "context-menu", G_CALLBACK(on_context_menu), owned.release(),
      [](gpointer data, GClosure*) { std::unique_ptr<Routes>(static_cast<Routes*>(data)); },
      GConnectFlags(0));
  return SignalConnection(view, id);
}

}  // namespace shell::gtk
