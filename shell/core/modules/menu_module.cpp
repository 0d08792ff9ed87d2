// The menu module: menus and their items, held by the calling window, shown as a tray icon's menu
// or popped up over the window. A choice reaches the page as a "menu-event".

#include <algorithm>
#include <limits>

#include "accelerator.h"
#include "core_modules.h"

namespace shell {

namespace {

// Counted in bytes, as `std::string::size` does, so text outside ASCII reaches the limit with
// fewer characters.
constexpr std::size_t kMaxTextLength = 1024;

// "Icon" and "MenuItem" give the same kind: an icon is a property of a plain item, not a kind of
// its own.
Expected<MenuItem::Kind> kind_of(const CallArgs& args) {
  auto kind = args.string("kind");
  if (!kind) return kind.error();
  const std::string& k = kind.value();
  if (k == "Menu") return MenuItem::Kind::menu;
  if (k == "MenuItem" || k == "Icon") return MenuItem::Kind::item;
  if (k == "Submenu") return MenuItem::Kind::submenu;
  if (k == "Check") return MenuItem::Kind::check;
  if (k == "Predefined") return MenuItem::Kind::separator;  // refined by options.item
  return args.invalid("kind", "expected Menu, MenuItem, Submenu, Check, Icon or Predefined");
}

// Two layers: the outer one fails on a value that is not a boolean, the inner one is empty when
// `find` gives nothing. That lets `new` fall back to a default while `set_enabled` and
// `set_checked` insist on a value.
Expected<std::optional<bool>> optional_bool(const CallArgs& args, std::string_view name) {
  const Json* value = args.find(name);
  if (!value) return std::optional<bool>();
  if (!value->is_boolean()) return args.invalid(name, "expected a boolean");
  return std::optional<bool>(value->get<bool>());
}

Expected<std::string> text_of(const CallArgs& args, std::string_view name) {
  auto text = args.string(name);
  if (!text) return text.error();
  if (text.value().size() > kMaxTextLength) return args.invalid(name, "too long");
  return text;
}

// Only the backend knows whether its desktop has menu bars; this shell carries none out either
// way.
Error no_menu_bar(const Desktop& desktop, std::string_view what) {
  // Both branches are errors and differ only in the reason given, so the five commands that end
  // here never succeed.
  if (lacks(desktop, DesktopFeature::menu_bar)) {
    return Error{std::string(what) +
                 " is not available on this desktop: its windows have no menu bar"};
  }
  return Error{std::string(what) + " is not carried out by this shell"};
}

}  // namespace

// `name` is the argument that holds the rid, so `remove` can read both its "rid" and its "item"
// this way. The lookup uses the calling window's label, and a rid that finds no menu item there is
// answered as not found.
Expected<std::shared_ptr<MenuItem>> CoreModules::menu_item(const Invocation& call,
                                                           const CallArgs& args,
                                                           std::string_view name) {
  auto rid = args.rid(name);
  if (!rid) return rid.error();
  auto item = resources_.find_as<MenuItem>(call.window.label(), rid.value());
  if (!item) return Error{std::string(kResourceNotFound)};
  return item;
}

// A null `value` clears the accelerator. Otherwise the text is parsed before anything is stored,
// so a bad one leaves the item as it was. The parsed form and the page's text change together and
// must stay in step.
Expected<Ok> CoreModules::set_accelerator(MenuItem& item, const Json* value) {
  if (!value) {
    item.accelerator.reset();
    item.accelerator_text.clear();
    return Ok{};
  }
  if (!value->is_string()) return Error{"invalid accelerator: expected a string or null"};
  auto parsed = parse_accelerator(value->get<std::string>());
  if (!parsed) return parsed.error();
  item.accelerator = std::move(parsed).value();
  item.accelerator_text = value->get<std::string>();
  return Ok{};
}

Expected<Ok> CoreModules::set_item_icon(const Invocation& call, MenuItem& item, const Json* value) {
  if (!value) {
    item.icon.reset();
    return Ok{};
  }
  // Wrapped in an object of its own so that `CallArgs` reads the rid by the same rules as any
  // other argument.
  const Json icon{{"icon", *value}};
  const CallArgs icon_args(icon, "set_icon");
  auto image = icon_args.rid("icon");
  if (!image) return image.error();
  auto found = resources_.find_as<ImageResource>(call.window.label(), image.value());
  if (!found) return Error{"image " + std::to_string(image.value()) + " not found"};
  // The item stores the pixels themselves, not the image resource, so the page may release the
  // image afterwards and the icon stays.
  item.icon = found->pixmap();
  return Ok{};
}

// Adds the items at `position`, or at the end when it is empty. The whole list is checked before
// the menu is touched, so one bad rid leaves the menu unchanged.
Expected<Ok> CoreModules::add_items(const Invocation& call, MenuItem& menu, const CallArgs& args,
                                    std::optional<std::size_t> position) {
  const Json* items = args.find("items");
  if (!items || !items->is_array()) return args.invalid("items", "expected an array of rids");
  std::vector<std::shared_ptr<MenuItem>> adding;
  for (const Json& value : *items) {
    // Each element is wrapped under the key "items" so that `CallArgs::rid` can read it; a failure
    // is reported against the caller's own argument.
    const Json wrapped{{"items", value}};
    const CallArgs one(wrapped, "append");
    auto rid = one.rid("items");
    if (!rid) return args.invalid("items", "expected an array of rids");
    auto item = resources_.find_as<MenuItem>(call.window.label(), rid.value());
    if (!item) return Error{std::string(kResourceNotFound)};
    if (item->kind == MenuItem::Kind::menu) {
      return Error{"a menu cannot be an item of another menu: use a submenu"};
    }
    // The desktop names entries by number, once per menu; a submenu inside itself never ends.
    if (item->contains(menu) || menu.contains(*item) ||
        std::ranges::find(adding, item) != adding.end()) {
      // Three cases end here: the item is this menu or already holds it, the item is already
      // somewhere under this menu, or the call names it twice, as [5, 5] does.
      return Error{"item " + std::to_string(rid.value()) + " is already in this menu"};
    }
    adding.push_back(std::move(item));
  }
  // Clamped, because an insert past the end would be undefined. With three items, no position
  // gives 3 and position 1 gives 1.
  const std::size_t at = std::min(position.value_or(menu.items.size()), menu.items.size());
  // One insert for the whole group keeps the page's order even at the front: prepending [7, 8] to
  // [5] gives [7, 8, 5].
  menu.items.insert(menu.items.begin() + static_cast<std::ptrdiff_t>(at), adding.begin(),
                    adding.end());
  // A tray icon may hold this menu, directly or through a submenu, so the trays are refreshed once
  // the tree is complete.
  refresh_trays();
  return Ok{};
}

// Turns the number the desktop reports back into the page's item. The search runs in the tree as
// it is now, not as it was when shown, so a choice of an item since removed or disabled is
// dropped.
void CoreModules::menu_chosen(const std::string& window, const std::shared_ptr<MenuItem>& menu,
                              std::int32_t number) {
  auto item = menu->find_number(number);
  if (!item || !item->enabled) return;
  if (item->kind == MenuItem::Kind::quit) {
    // Quit sends no "menu-event": the page is not asked. `quit_` may be empty, and then the choice
    // does nothing.
    if (quit_) quit_();
    return;
  }
  Json payload{{"id", item->id}};
  if (item->kind == MenuItem::Kind::check) {
    // The tick is flipped here, before the payload is filled, so the page hears the new state:
    // choosing an unticked item sends checked true.
    item->checked = !item->checked;
    payload["checked"] = item->checked;
    refresh_trays();
  }
  // Targeted at the one window, so listeners elsewhere hear it only if they named this window's
  // label.
  emit("menu-event", payload, window);
}

// Like `menu_item`, but also demands a kind that holds items, so that its callers can use `items`
// directly.
Expected<std::shared_ptr<MenuItem>> CoreModules::menu_of(const Invocation& call,
                                                         const CallArgs& args) {
  auto item = menu_item(call, args, "rid");
  if (!item) return item;
  if (!item.value()->holds_items()) return Error{"the item is not a menu or a submenu"};
  return item;
}

// `at` must be below the number of items; both callers make sure of that. The item only leaves the
// menu: its rid is not closed here, and the page gets it back to use again.
Json CoreModules::remove_item(MenuItem& menu, std::size_t at) {
  // Read before the erase, which moves the next item into this place: for rids [4, 7, 9] and `at`
  // 1 the answer is 7, and [4, 9] stays.
  const Rid rid = menu.items[at]->rid;
  menu.items.erase(menu.items.begin() + static_cast<std::ptrdiff_t>(at));
  refresh_trays();
  return Json(rid);
}

// Handlers that change an existing item share one order: find it by rid, check the arguments,
// change it, refresh the trays. Errors return before the change, so a refused call leaves the item
// alone.
std::span<const CommandSpec> CoreModules::menu_commands() {
  constexpr std::string_view kMenu = "core:menu:default";
  // A "rid" is the number of a native resource held for the calling window until it is released.
  static const CommandSpec rows[] = {
      {"menu",
       "new",
       {kMenu},
       "{kind: string, options?: object}",
       "[rid, id]",
       [](CoreModules& self, Invocation& call, const CallArgs& args) -> Expected<Json> {
         auto kind = kind_of(args);
         if (!kind) return kind.error();
         const Json* options_json = args.find("options");
         if (options_json && !options_json->is_object()) {
           return args.invalid("options", "expected an object");
         }
         // Missing options become an empty object, so the defaults below are reached by the same
         // code either way.
         const Json options_value = options_json ? *options_json : Json::object();
         const CallArgs options(options_value, "new");
         if (!call.window.exists()) return Error{"window not found"};
         auto item = std::make_shared<MenuItem>();
         item->kind = kind.value();
         if (item->kind == MenuItem::Kind::separator) {
           auto which = options.string("item");
           if (!which) return which.error();
           if (which.value() == "Quit") {
             // Quit is asked for as a predefined item but gets a kind of its own, which
             // `menu_chosen` looks for. Its text is only a default: a "text" option replaces it
             // further down.
             item->kind = MenuItem::Kind::quit;
             item->text = "Quit";
           } else if (which.value() != "Separator") {
             return Error{"the predefined item `" + which.value() +
                          "` is not available on this desktop: only Separator and Quit are"};
           }
         }
         auto id = options.optional_string("id");
         if (!id) return id.error();
         // Tested first because `text_of` treats a missing text as an error, while here it is
         // optional.
         if (options.find("text")) {
           auto text = text_of(options, "text");
           if (!text) return text.error();
           item->text = std::move(text).value();
         }
         auto enabled = optional_bool(options, "enabled");
         if (!enabled) return enabled.error();
         item->enabled = enabled.value().value_or(true);
         auto checked = optional_bool(options, "checked");
         if (!checked) return checked.error();
         // Only a check item can start ticked: `checked: true` on a plain item is read and checked
         // for type, then dropped.
         item->checked = item->kind == MenuItem::Kind::check && checked.value().value_or(false);
         if (auto set = self.set_accelerator(*item, options.find("accelerator")); !set) {
           return set.error();
         }
         if (auto set = self.set_item_icon(call, *item, options.find("icon")); !set) {
           return set.error();
         }
         // The number comes before the id, which falls back to it: item 12 without an id is called
         // "12". Numbers come from one counter for all windows, so they do not collide when items
         // are combined in a menu.
         item->number = self.next_menu_number_++;
         item->id = id.value().value_or(std::to_string(item->number));
         const Rid rid = self.resources_.add(call.window.label(), item);
         if (rid == 0) return Error{"no more resources can be held"};
         // The item has to know its own rid, since `items`, `get` and `remove` answer with it.
         item->rid = rid;
         // Items given to a kind that holds none are ignored.
         if (item->holds_items() && options.find("items")) {
           if (auto added = self.add_items(call, *item, options, std::nullopt); !added) {
             // The page never learns this rid when the call fails, so it could not release the
             // item itself.
             self.resources_.close(call.window.label(), rid);
             return added.error();
           }
         }
         return Json::array({rid, item->id});
       }},
      {"menu",
       "append",
       {kMenu},
       "{rid: number, items: rid[]}",
       "null",
       [](CoreModules& self, Invocation& call, const CallArgs& args) -> Expected<Json> {
         auto menu = self.menu_of(call, args);
         if (!menu) return menu.error();
         // No position: `add_items` puts the new items at the end.
         if (auto added = self.add_items(call, *menu.value(), args, std::nullopt); !added) {
           return added.error();
         }
         return Json(nullptr);
       }},
      {"menu",
       "prepend",
       {kMenu},
       "{rid: number, items: rid[]}",
       "null",
       [](CoreModules& self, Invocation& call, const CallArgs& args) -> Expected<Json> {
         auto menu = self.menu_of(call, args);
         if (!menu) return menu.error();
         if (auto added = self.add_items(call, *menu.value(), args, 0); !added) {
           return added.error();
         }
         return Json(nullptr);
       }},
      {"menu",
       "insert",
       {kMenu},
       "{rid: number, items: rid[], position: number}",
       "null",
       [](CoreModules& self, Invocation& call, const CallArgs& args) -> Expected<Json> {
         auto menu = self.menu_of(call, args);
         if (!menu) return menu.error();
         // The size itself is allowed and means the end: a menu of three takes 0 to 3. Anything
         // beyond is an error here, before the clamp in `add_items` could hide it.
         auto position =
             args.integer("position", 0, static_cast<std::int64_t>(menu.value()->items.size()));
         if (!position) return position.error();
         if (auto added = self.add_items(call, *menu.value(), args,
                                         static_cast<std::size_t>(position.value()));
             !added) {
           return added.error();
         }
         return Json(nullptr);
       }},
      {"menu",
       "remove",
       {kMenu},
       "{rid: number, item: rid}",
       "rid | null",
       [](CoreModules& self, Invocation& call, const CallArgs& args) -> Expected<Json> {
         auto menu = self.menu_of(call, args);
         if (!menu) return menu.error();
         auto item = self.menu_item(call, args, "item");
         if (!item) return item.error();
         auto& items = menu.value()->items;
         // Compares pointers and looks only at direct items, so an item inside a submenu has to be
         // removed through that submenu.
         auto it = std::ranges::find(items, item.value());
         // An item that is not in the menu is answered with null, not with an error.
         if (it == items.end()) return Json(nullptr);
         return self.remove_item(*menu.value(), static_cast<std::size_t>(it - items.begin()));
       }},
      {"menu",
       "remove_at",
       {kMenu},
       "{rid: number, position: number}",
       "rid | null",
       [](CoreModules& self, Invocation& call, const CallArgs& args) -> Expected<Json> {
         auto menu = self.menu_of(call, args);
         if (!menu) return menu.error();
         auto position = args.integer("position", 0, std::numeric_limits<std::int32_t>::max());
         if (!position) return position.error();
         const auto at = static_cast<std::size_t>(position.value());
         // A position past the end gives null, unlike in `insert`. The check also keeps the index
         // valid for `remove_item`.
         if (at >= menu.value()->items.size()) return Json(nullptr);
         return self.remove_item(*menu.value(), at);
       }},
      {"menu",
       "items",
       {kMenu},
       "{rid: number}",
       "rid[]",
       [](CoreModules& self, Invocation& call, const CallArgs& args) -> Expected<Json> {
         auto menu = self.menu_of(call, args);
         if (!menu) return menu.error();
         Json out = Json::array();
         // Direct items only, in menu order; a submenu appears as its own rid and is not opened
         // up.
         for (const auto& item : menu.value()->items) out.push_back(item->rid);
         return out;
       }},
      {"menu",
       "get",
       {kMenu},
       "{rid: number, id: string}",
       "rid | null",
       [](CoreModules& self, Invocation& call, const CallArgs& args) -> Expected<Json> {
         auto menu = self.menu_of(call, args);
         if (!menu) return menu.error();
         auto id = args.string("id");
         if (!id) return id.error();
         // Unlike `items`, this also searches nested submenus, and it takes the first match when
         // ids repeat.
         auto found = menu.value()->find_id(id.value());
         return found ? Json(found->rid) : Json(nullptr);
       }},
      {"menu",
       "popup",
       {kMenu},
       "{rid: number, at?: {x, y}}",
       "null",
       [](CoreModules& self, Invocation& call, const CallArgs& args) -> Expected<Json> {
         auto menu = self.menu_of(call, args);
         if (!menu) return menu.error();
         // Stays empty when the page names no point, and is passed on that way. A point that lacks
         // a usable x or y is an error, not a fallback.
         std::optional<MenuPoint> at;
         if (const Json* point = args.find("at")) {
           const CallArgs xy(*point, "popup");
           auto x = xy.number("x");
           if (!x) return args.invalid("at", "expected {x, y}");
           auto y = xy.number("y");
           if (!y) return args.invalid("at", "expected {x, y}");
           at = MenuPoint{x.value(), y.value()};
         }
         auto window = call.window.lock();
         if (!window) return Error{"window not found"};
         if (menu.value()->items.empty()) return Error{"the menu is empty"};
         // The window gets a snapshot of the entries, while the callback holds the live tree. Its
         // shared pointer keeps the menu alive if the page releases the rid while the popup is
         // open. The label is captured in place of the window, so the callback does not prolong
         // the window's life. `self` is held by reference and must outlive the popup.
         window->popup_menu(menu.value()->entries(), at,
                            [&self, label = window->label(),
                             menu = menu.value()](std::optional<std::int32_t> chosen) {
                              // No number means that nothing was chosen, and the page hears
                              // nothing.
                              if (chosen) self.menu_chosen(label, menu, *chosen);
                            });
         return Json(nullptr);
       }},
      {"menu",
       "create_default",
       {kMenu},
       "{}",
       "[rid, id]",
       [](CoreModules& self, Invocation&, const CallArgs&) -> Expected<Json> {
         // The rid and the other arguments are not looked at in the menu bar commands, as the
         // answer does not depend on them.
         return no_menu_bar(self.desktop_, "the default menu bar");
       }},
      {"menu",
       "set_as_app_menu",
       {kMenu},
       "{rid: number}",
       "rid | null",
       [](CoreModules& self, Invocation&, const CallArgs&) -> Expected<Json> {
         return no_menu_bar(self.desktop_, "an application menu");
       }},
      {"menu",
       "set_as_window_menu",
       {kMenu},
       "{rid: number, window?: string}",
       "rid | null",
       [](CoreModules& self, Invocation&, const CallArgs&) -> Expected<Json> {
         return no_menu_bar(self.desktop_, "a window menu");
       }},
      {"menu",
       "text",
       {kMenu},
       "{rid: number}",
       "string",
       [](CoreModules& self, Invocation& call, const CallArgs& args) -> Expected<Json> {
         auto item = self.menu_item(call, args, "rid");
         if (!item) return item.error();
         return Json(item.value()->text);
       }},
      {"menu",
       "set_text",
       {kMenu},
       "{rid: number, text: string}",
       "null",
       [](CoreModules& self, Invocation& call, const CallArgs& args) -> Expected<Json> {
         auto item = self.menu_item(call, args, "rid");
         if (!item) return item.error();
         // Quit began as a predefined item too, but its kind differs, so its text can be changed.
         if (item.value()->kind == MenuItem::Kind::separator) {
           return Error{"a separator has no text"};
         }
         auto text = text_of(args, "text");
         if (!text) return text.error();
         item.value()->text = std::move(text).value();
         self.refresh_trays();
         return Json(nullptr);
       }},
      {"menu",
       "is_enabled",
       {kMenu},
       "{rid: number}",
       "boolean",
       [](CoreModules& self, Invocation& call, const CallArgs& args) -> Expected<Json> {
         auto item = self.menu_item(call, args, "rid");
         if (!item) return item.error();
         return Json(item.value()->enabled);
       }},
      {"menu",
       "set_enabled",
       {kMenu},
       "{rid: number, enabled: boolean}",
       "null",
       [](CoreModules& self, Invocation& call, const CallArgs& args) -> Expected<Json> {
         auto item = self.menu_item(call, args, "rid");
         if (!item) return item.error();
         auto enabled = optional_bool(args, "enabled");
         if (!enabled) return enabled.error();
         // `new` takes a missing value as true; here it is refused, so that a call without the
         // argument cannot switch an item on by accident.
         if (!enabled.value()) return args.invalid("enabled", "missing");
         item.value()->enabled = *enabled.value();
         self.refresh_trays();
         return Json(nullptr);
       }},
      {"menu",
       "set_accelerator",
       {kMenu},
       "{rid: number, accelerator: string | null}",
       "null",
       [](CoreModules& self, Invocation& call, const CallArgs& args) -> Expected<Json> {
         auto item = self.menu_item(call, args, "rid");
         if (!item) return item.error();
         // Fails without touching the old accelerator; when `find` gives nothing, the accelerator
         // is cleared.
         if (auto set = self.set_accelerator(*item.value(), args.find("accelerator")); !set) {
           return set.error();
         }
         self.refresh_trays();
         return Json(nullptr);
       }},
      {"menu",
       "is_checked",
       {kMenu},
       "{rid: number}",
       "boolean",
       [](CoreModules& self, Invocation& call, const CallArgs& args) -> Expected<Json> {
         auto item = self.menu_item(call, args, "rid");
         if (!item) return item.error();
         // `checked` stays false on other kinds, so an error tells the page more than a false
         // would.
         if (item.value()->kind != MenuItem::Kind::check) {
           return Error{"the item is not a check item"};
         }
         return Json(item.value()->checked);
       }},
      {"menu",
       "set_checked",
       {kMenu},
       "{rid: number, checked: boolean}",
       "null",
       [](CoreModules& self, Invocation& call, const CallArgs& args) -> Expected<Json> {
         auto item = self.menu_item(call, args, "rid");
         if (!item) return item.error();
         if (item.value()->kind != MenuItem::Kind::check) {
           return Error{"the item is not a check item"};
         }
         auto checked = optional_bool(args, "checked");
         if (!checked) return checked.error();
         if (!checked.value()) return args.invalid("checked", "missing");
         // Sets the tick without a "menu-event": that is sent only when the user chooses the item.
         item.value()->checked = *checked.value();
         self.refresh_trays();
         return Json(nullptr);
       }},
      {"menu",
       "set_icon",
       {kMenu},
       "{rid: number, icon: rid | null}",
       "null",
       [](CoreModules& self, Invocation& call, const CallArgs& args) -> Expected<Json> {
         auto item = self.menu_item(call, args, "rid");
         if (!item) return item.error();
         // Items made as "Icon" pass too, since `kind_of` gives them the plain kind.
         if (item.value()->kind != MenuItem::Kind::item) {
           return Error{"only a plain item has an icon"};
         }
         if (auto set = self.set_item_icon(call, *item.value(), args.find("icon")); !set) {
           return set.error();
         }
         self.refresh_trays();
         return Json(nullptr);
       }},
      {"menu",
       "set_as_window_list_menu",
       {kMenu},
       "{rid: number}",
       "null",
       [](CoreModules& self, Invocation&, const CallArgs&) -> Expected<Json> {
         return no_menu_bar(self.desktop_, "the window list menu");
       }},
      {"menu",
       "set_as_help_menu",
       {kMenu},
       "{rid: number}",
       "null",
       [](CoreModules& self, Invocation&, const CallArgs&) -> Expected<Json> {
         return no_menu_bar(self.desktop_, "the help menu");
       }},
  };
  // A span does not own its rows; they are static and so outlast this call.
  return rows;
}

}  // namespace shell
