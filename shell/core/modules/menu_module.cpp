// The menu module: menus and their items, held by the calling window, shown as a tray icon's menu
// or popped up over the window. A choice reaches the page as a "menu-event".

#include <algorithm>
#include <limits>

#include "core_modules.h"
#include "module_plugin.h"
#include "shell/backend/menu_layout.h"

namespace shell {

namespace {

constexpr std::size_t kMaxTextLength = 1024;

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

}  // namespace

Expected<std::shared_ptr<MenuItem>> CoreModules::menu_item(const Invocation& call,
                                                           const CallArgs& args,
                                                           std::string_view name) {
  auto rid = args.rid(name);
  if (!rid) return rid.error();
  auto item = resources_.find_as<MenuItem>(call.window.label(), rid.value());
  if (!item) return Error{std::string(kResourceNotFound)};
  return item;
}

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
  const Json icon{{"icon", *value}};
  const CallArgs icon_args(icon, "set_icon");
  auto image = icon_args.rid("icon");
  if (!image) return image.error();
  auto found = resources_.find_as<ImageResource>(call.window.label(), image.value());
  if (!found) return Error{"image " + std::to_string(image.value()) + " not found"};
  item.icon = found->pixmap();
  return Ok{};
}

Expected<Ok> CoreModules::add_items(const Invocation& call, MenuItem& menu, const CallArgs& args,
                                    std::optional<std::size_t> position) {
  const Json* items = args.find("items");
  if (!items || !items->is_array()) return args.invalid("items", "expected an array of rids");
  std::vector<std::shared_ptr<MenuItem>> adding;
  for (const Json& value : *items) {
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
      return Error{"item " + std::to_string(rid.value()) + " is already in this menu"};
    }
    adding.push_back(std::move(item));
  }
  const std::size_t at = std::min(position.value_or(menu.items.size()), menu.items.size());
  menu.items.insert(menu.items.begin() + static_cast<std::ptrdiff_t>(at), adding.begin(),
                    adding.end());
  refresh_trays();
  return Ok{};
}

void CoreModules::menu_chosen(const std::string& window, const std::shared_ptr<MenuItem>& menu,
                              std::int32_t number) {
  auto item = menu->find_number(number);
  if (!item || !item->enabled) return;
  if (item->kind == MenuItem::Kind::quit) {
    if (quit_) quit_();
    return;
  }
  Json payload{{"id", item->id}};
  if (item->kind == MenuItem::Kind::check) {
    item->checked = !item->checked;
    payload["checked"] = item->checked;
    refresh_trays();
  }
  emit("menu-event", payload, window);
}

Plugin CoreModules::menu_module() {
  const auto with_item =
      [this](auto body) -> std::function<Expected<Json>(Invocation&, const CallArgs&)> {
    return [this, body](Invocation& call, const CallArgs& args) -> Expected<Json> {
      auto item = menu_item(call, args, "rid");
      if (!item) return item.error();
      return body(call, args, *item.value());
    };
  };
  const auto with_menu =
      [this](auto body) -> std::function<Expected<Json>(Invocation&, const CallArgs&)> {
    return [this, body](Invocation& call, const CallArgs& args) -> Expected<Json> {
      auto item = menu_item(call, args, "rid");
      if (!item) return item.error();
      if (!item.value()->holds_items()) return Error{"the item is not a menu or a submenu"};
      return body(call, args, item.value());
    };
  };
  const auto no_menu_bar = [](std::string what) {
    return [what](Invocation&, const CallArgs&) -> Expected<Json> {
      return Error{what + " is not available on this desktop: a Linux window has no menu bar"};
    };
  };
  const auto removed = [this](MenuItem& menu, std::size_t at) -> Json {
    const Rid rid = menu.items[at]->rid;
    menu.items.erase(menu.items.begin() + static_cast<std::ptrdiff_t>(at));
    refresh_trays();
    return Json(rid);
  };
  return module_plugin(
      "menu",
      {
          {"new",
           [this](Invocation& call, const CallArgs& args) -> Expected<Json> {
             auto kind = kind_of(args);
             if (!kind) return kind.error();
             const Json* options_json = args.find("options");
             if (options_json && !options_json->is_object()) {
               return args.invalid("options", "expected an object");
             }
             const Json options_value = options_json ? *options_json : Json::object();
             const CallArgs options(options_value, "new");
             if (!call.window.exists()) return Error{"window not found"};
             auto item = std::make_shared<MenuItem>();
             item->kind = kind.value();
             if (item->kind == MenuItem::Kind::separator) {
               auto which = options.string("item");
               if (!which) return which.error();
               if (which.value() == "Quit") {
                 item->kind = MenuItem::Kind::quit;
                 item->text = "Quit";
               } else if (which.value() != "Separator") {
                 return Error{"the predefined item `" + which.value() +
                              "` is not available on this desktop: only Separator and Quit are"};
               }
             }
             auto id = options.optional_string("id");
             if (!id) return id.error();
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
             item->checked = item->kind == MenuItem::Kind::check && checked.value().value_or(false);
             if (auto set = set_accelerator(*item, options.find("accelerator")); !set) {
               return set.error();
             }
             if (auto set = set_item_icon(call, *item, options.find("icon")); !set) {
               return set.error();
             }
             item->number = next_menu_number_++;
             item->id = id.value().value_or(std::to_string(item->number));
             const Rid rid = resources_.add(call.window.label(), item);
             if (rid == 0) return Error{"no more resources can be held"};
             item->rid = rid;
             if (item->holds_items() && options.find("items")) {
               if (auto added = add_items(call, *item, options, std::nullopt); !added) {
                 resources_.close(call.window.label(), rid);
                 return added.error();
               }
             }
             return Json::array({rid, item->id});
           }},
          {"append", with_menu([this](Invocation& call, const CallArgs& args,
                                      const std::shared_ptr<MenuItem>& menu) -> Expected<Json> {
             if (auto added = add_items(call, *menu, args, std::nullopt); !added) {
               return added.error();
             }
             return Json(nullptr);
           })},
          {"prepend", with_menu([this](Invocation& call, const CallArgs& args,
                                       const std::shared_ptr<MenuItem>& menu) -> Expected<Json> {
             if (auto added = add_items(call, *menu, args, 0); !added) return added.error();
             return Json(nullptr);
           })},
          {"insert", with_menu([this](Invocation& call, const CallArgs& args,
                                      const std::shared_ptr<MenuItem>& menu) -> Expected<Json> {
             auto position =
                 args.integer("position", 0, static_cast<std::int64_t>(menu->items.size()));
             if (!position) return position.error();
             if (auto added =
                     add_items(call, *menu, args, static_cast<std::size_t>(position.value()));
                 !added) {
               return added.error();
             }
             return Json(nullptr);
           })},
          {"remove",
           with_menu([this, removed](Invocation& call, const CallArgs& args,
                                     const std::shared_ptr<MenuItem>& menu) -> Expected<Json> {
             auto item = menu_item(call, args, "item");
             if (!item) return item.error();
             auto it = std::ranges::find(menu->items, item.value());
             if (it == menu->items.end()) return Json(nullptr);
             return removed(*menu, static_cast<std::size_t>(it - menu->items.begin()));
           })},
          {"remove_at",
           with_menu([removed](Invocation&, const CallArgs& args,
                               const std::shared_ptr<MenuItem>& menu) -> Expected<Json> {
             auto position = args.integer("position", 0, std::numeric_limits<std::int32_t>::max());
             if (!position) return position.error();
             const auto at = static_cast<std::size_t>(position.value());
             if (at >= menu->items.size()) return Json(nullptr);
             return removed(*menu, at);
           })},
          {"items", with_menu([](Invocation&, const CallArgs&,
                                 const std::shared_ptr<MenuItem>& menu) -> Expected<Json> {
             Json out = Json::array();
             for (const auto& item : menu->items) out.push_back(item->rid);
             return out;
           })},
          {"get", with_menu([](Invocation&, const CallArgs& args,
                               const std::shared_ptr<MenuItem>& menu) -> Expected<Json> {
             auto id = args.string("id");
             if (!id) return id.error();
             auto found = menu->find_id(id.value());
             return found ? Json(found->rid) : Json(nullptr);
           })},
          {"popup", with_menu([this](Invocation& call, const CallArgs& args,
                                     const std::shared_ptr<MenuItem>& menu) -> Expected<Json> {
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
             if (menu->items.empty()) return Error{"the menu is empty"};
             window->popup_menu(
                 menu->entries(), at,
                 [this, label = window->label(), menu](std::optional<std::int32_t> chosen) {
                   if (chosen) menu_chosen(label, menu, *chosen);
                 });
             return Json(nullptr);
           })},
          {"create_default", no_menu_bar("the default menu bar")},
          {"set_as_app_menu", no_menu_bar("an application menu")},
          {"set_as_window_menu", no_menu_bar("a window menu")},
          {"set_as_window_list_menu", no_menu_bar("the window list menu")},
          {"set_as_help_menu", no_menu_bar("the help menu")},
          {"text", with_item([](Invocation&, const CallArgs&, MenuItem& item) -> Expected<Json> {
             return Json(item.text);
           })},
          {"set_text",
           with_item([this](Invocation&, const CallArgs& args, MenuItem& item) -> Expected<Json> {
             if (item.kind == MenuItem::Kind::separator) return Error{"a separator has no text"};
             auto text = text_of(args, "text");
             if (!text) return text.error();
             item.text = std::move(text).value();
             refresh_trays();
             return Json(nullptr);
           })},
          {"is_enabled", with_item([](Invocation&, const CallArgs&, MenuItem& item)
                                       -> Expected<Json> { return Json(item.enabled); })},
          {"set_enabled",
           with_item([this](Invocation&, const CallArgs& args, MenuItem& item) -> Expected<Json> {
             auto enabled = optional_bool(args, "enabled");
             if (!enabled) return enabled.error();
             if (!enabled.value()) return args.invalid("enabled", "missing");
             item.enabled = *enabled.value();
             refresh_trays();
             return Json(nullptr);
           })},
          {"set_accelerator",
           with_item([this](Invocation&, const CallArgs& args, MenuItem& item) -> Expected<Json> {
             if (auto set = set_accelerator(item, args.find("accelerator")); !set) {
               return set.error();
             }
             refresh_trays();
             return Json(nullptr);
           })},
          {"is_checked",
           with_item([](Invocation&, const CallArgs&, MenuItem& item) -> Expected<Json> {
             if (item.kind != MenuItem::Kind::check) return Error{"the item is not a check item"};
             return Json(item.checked);
           })},
          {"set_checked",
           with_item([this](Invocation&, const CallArgs& args, MenuItem& item) -> Expected<Json> {
             if (item.kind != MenuItem::Kind::check) return Error{"the item is not a check item"};
             auto checked = optional_bool(args, "checked");
             if (!checked) return checked.error();
             if (!checked.value()) return args.invalid("checked", "missing");
             item.checked = *checked.value();
             refresh_trays();
             return Json(nullptr);
           })},
          {"set_icon", with_item([this](Invocation& call, const CallArgs& args,
                                        MenuItem& item) -> Expected<Json> {
             if (item.kind != MenuItem::Kind::item) return Error{"only a plain item has an icon"};
             if (auto set = set_item_icon(call, item, args.find("icon")); !set) {
               return set.error();
             }
             refresh_trays();
             return Json(nullptr);
           })},
      });
}

}  // namespace shell
