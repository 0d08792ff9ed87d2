// The tray module: tray icons that the calling window's page makes, with its picture, tooltip,
// title and menu. A click on one reaches the page as a "tray-event"; its menu's choices as
// "menu-event"s.

#include <algorithm>

#include "core_modules.h"

namespace shell {

namespace {

// Compared with size(), so it counts bytes, not characters: 1024 bytes pass and 1025 are refused.
constexpr std::size_t kMaxTextLength = 1024;
// Each icon takes room in the desktop's tray that the user's other programs need; an application
// has use for one or two.
constexpr std::size_t kMaxTrayIconsPerWindow = 4;

Expected<std::optional<std::string>> nullable_text(const CallArgs& args, std::string_view name) {
  auto text = args.optional_string(name);
  if (!text) return text.error();
  if (text.value() && text.value()->size() > kMaxTextLength) return args.invalid(name, "too long");
  return text;
}

Expected<bool> required_bool(const CallArgs& args, std::string_view name) {
  const Json* value = args.find(name);
  if (!value) return args.invalid(name, "missing");
  if (!value->is_boolean()) return args.invalid(name, "expected a boolean");
  return value->get<bool>();
}

// Only the backend knows whether its desktop colours a mask; this shell sends none either way.
Error no_template_icons(const Desktop& desktop) {
  if (lacks(desktop, DesktopFeature::template_icons)) {
    return Error{"template icons are not available on this desktop"};
  }
  return Error{"template icons are not carried out by this shell"};
}

}  // namespace

// Brings the desktop in line with the icons' state. Expired entries go first, which is why
// `lock()` can be used unchecked here and in the callers that loop over `trays_` right after this
// call.
void CoreModules::refresh_trays() {
  std::erase_if(trays_, [](const std::weak_ptr<TrayIcon>& tray) { return tray.expired(); });
  for (const auto& weak : trays_) {
    auto tray = weak.lock();
    // `state.menu` is a list taken from the menu at this moment, so a later change to the menu
    // shows only after another refresh.
    tray->state.menu = tray->menu ? tray->menu->entries() : std::vector<MenuEntry>{};
    if (tray->item) tray->item->update(tray->state);
  }
}

// Looks the rid up under the calling window's label, so a page cannot reach another window's icon.
// The shared pointer returned keeps the icon alive while the caller works on it.
Expected<std::shared_ptr<TrayIcon>> CoreModules::tray_icon(const Invocation& call,
                                                           const CallArgs& args) {
  auto rid = args.rid();
  if (!rid) return rid.error();
  auto tray = resources_.find_as<TrayIcon>(call.window.label(), rid.value());
  if (!tray) return Error{std::string(kResourceNotFound)};
  return tray;
}

// Changes the icon's fields only and shows nothing: the caller must follow with `refresh_trays`,
// or hand the state to the desktop as "new" does. Each branch checks its value before assigning,
// so an error leaves the icon as it was.
Expected<Ok> CoreModules::set_tray_option(const Invocation& call, TrayIcon& tray,
                                          const CallArgs& args, std::string_view name) {
  if (name == "icon") {
    const Json* value = args.find("icon");
    if (!value) {
      tray.state.pixmap.reset();
      return Ok{};
    }
    auto rid = args.rid("icon");
    if (!rid) return rid.error();
    auto image = resources_.find_as<ImageResource>(call.window.label(), rid.value());
    if (!image) return Error{"image " + std::to_string(rid.value()) + " not found"};
    // Only the pixmap is kept; the icon does not remember the image's rid.
    tray.state.pixmap = image->pixmap();
  } else if (name == "menu") {
    if (!args.find("menu")) {
      tray.menu.reset();
      return Ok{};
    }
    auto menu = menu_item(call, args, "menu");
    if (!menu) return menu.error();
    // `menu_item` may find an item that holds no others, and such an item cannot serve as the
    // icon's menu.
    if (!menu.value()->holds_items()) return Error{"the item is not a menu or a submenu"};
    // `state.menu` still has the old entries after this; they are replaced by `refresh_trays`, or
    // in "new" just before the item is made.
    tray.menu = std::move(menu).value();
  } else if (name == "tooltip" || name == "title") {
    auto text = nullable_text(args, name);
    if (!text) return text.error();
    (name == "tooltip" ? tray.state.tooltip : tray.state.title) = text.value().value_or("");
  } else if (name == "visible") {
    auto visible = required_bool(args, "visible");
    if (!visible) return visible.error();
    tray.state.visible = visible.value();
  }
  return Ok{};
}

// The common path of the set commands: `option` is both the setting's name and the key its value
// is read from. On an error nothing is refreshed; on success all icons are, not just this one.
Expected<Json> CoreModules::set_tray(Invocation& call, const CallArgs& args,
                                     std::string_view option) {
  auto tray = tray_icon(call, args);
  if (!tray) return tray.error();
  if (auto set = set_tray_option(call, *tray.value(), args, option); !set) return set.error();
  refresh_trays();
  return Json(nullptr);
}

std::span<const CommandSpec> CoreModules::tray_commands() {
  constexpr std::string_view kTray = "core:tray:default";
  static const CommandSpec rows[] = {
      {"tray",
       "new",
       {kTray},
       "{options: object}",
       "[rid, id]",
       [](CoreModules& self, Invocation& call, const CallArgs& args) -> Expected<Json> {
         const Json* options_json = args.find("options");
         if (options_json && !options_json->is_object()) {
           return args.invalid("options", "expected an object");
         }
         // A call without `options` is treated as one with an empty object, so an icon can be made
         // with every setting at its default.
         const Json options_value = options_json ? *options_json : Json::object();
         const CallArgs options(options_value, "new");
         if (!call.window.exists()) return Error{"window not found"};
         auto id = options.optional_string("id");
         if (!id) return id.error();
         self.refresh_trays();  // forgets the icons that are gone
         // Ids are unique across all windows, although a page can look up only its own: an id may
         // be refused here while "get_by_id" answers null for it.
         if (id.value() && std::ranges::any_of(self.trays_, [&](const auto& weak) {
               return weak.lock()->id == *id.value();
             })) {
           return Error{"a tray icon with the id `" + *id.value() + "` exists already"};
         }
         // Counts the caller's live icons only: with 3 held a fourth is made, with 4 the call
         // fails. The cast is there because count_if returns a signed number.
         if (std::ranges::count_if(self.trays_, [&](const auto& weak) {
               return weak.lock()->owner == call.window.label();
             }) >= static_cast<std::ptrdiff_t>(kMaxTrayIconsPerWindow)) {
           return Error{"too many tray icons: at most " + std::to_string(kMaxTrayIconsPerWindow) +
                        " for a window"};
         }
         if (options.find("iconAsTemplate")) return no_template_icons(self.desktop_);
         auto tray = std::make_shared<TrayIcon>();
         tray->owner = call.window.label();
         for (std::string_view option : {"icon", "menu", "tooltip", "title", "visible"}) {
           // `set_tray_option` takes a missing value as a wish to clear, so options not given are
           // skipped to keep their defaults. A failure returns before the resource table or the
           // desktop knows of the icon.
           if (!options.find(option)) continue;
           if (auto set = self.set_tray_option(call, *tray, options, option); !set) {
             return set.error();
           }
         }
         if (const Json* on_left = options.find("menuOnLeftClick")) {
           if (!on_left->is_boolean()) {
             return options.invalid("menuOnLeftClick", "expected a boolean");
           }
           tray->state.menu_on_primary_click = on_left->get<bool>();
         }
         // From here the table's pointer is what keeps the icon alive, as `trays_` holds weak
         // ones. This comes before the id is set because the default id is made from the rid: 7
         // gives "tray-7".
         const Rid rid = self.resources_.add(call.window.label(), tray);
         // `add` answers 0 when it has no numbers left; no desktop item has been made by then, so
         // nothing needs undoing.
         if (rid == 0) return Error{"no more resources can be held"};
         tray->rid = rid;
         tray->id = id.value().value_or("tray-" + std::to_string(rid));
         // Filled in by hand because the icon is not in `trays_` yet and a refresh would pass it
         // by.
         tray->state.menu = tray->menu ? tray->menu->entries() : std::vector<MenuEntry>{};
         // The events go to the item that the icon itself holds; a strong pointer in them could
         // keep the icon alive after its rid is closed.
         std::weak_ptr<TrayIcon> weak = tray;
         TrayEvents events;
         events.activated = [&self, weak](int x, int y) {
           if (auto tray = weak.lock()) {
             self.emit(
                 "tray-event",
                 Json{{"id", tray->id}, {"type", "Click"}, {"position", {{"x", x}, {"y", y}}}},
                 tray->owner);
           }
         };
         events.chosen = [&self, weak](std::int32_t number) {
           auto tray = weak.lock();
           // The menu is read when the choice arrives, so after "set_menu" the number is matched
           // with the new menu, and without a menu the choice is dropped.
           if (tray && tray->menu) self.menu_chosen(tray->owner, tray->menu, number);
         };
         tray->item = self.desktop_.add_tray_item(tray->state, std::move(events));
         // Added last, so a refresh does not meet an icon that is only half set up.
         self.trays_.push_back(tray);
         return Json::array({rid, tray->id});
       }},
      {"tray",
       "get_by_id",
       {kTray},
       "{id: string}",
       "rid | null",
       [](CoreModules& self, Invocation& call, const CallArgs& args) -> Expected<Json> {
         auto id = args.string("id");
         if (!id) return id.error();
         self.refresh_trays();
         for (const auto& weak : self.trays_) {
           auto tray = weak.lock();
           // Another window's icon is passed over, so the page gets the same null as for an id
           // nobody uses.
           if (tray->id != id.value() || tray->owner != call.window.label()) continue;
           return Json(tray->rid);
         }
         return Json(nullptr);
       }},
      {"tray",
       "remove_by_id",
       {kTray},
       "{id: string}",
       "null",
       [](CoreModules& self, Invocation& call, const CallArgs& args) -> Expected<Json> {
         auto id = args.string("id");
         if (!id) return id.error();
         self.refresh_trays();
         for (const auto& weak : self.trays_) {
           auto tray = weak.lock();
           if (tray->id != id.value() || tray->owner != call.window.label()) continue;
           // `tray` still shares the icon here, so closing the rid does not destroy it yet.
           // Leaving the loop lets go of it, and the refresh below then finds the entry expired
           // and removes it. An unknown id is no error.
           self.resources_.close(call.window.label(), tray->rid);
           break;
         }
         self.refresh_trays();
         return Json(nullptr);
       }},
      {"tray",
       "set_icon",
       {kTray},
       "{rid: number, icon: rid | null}",
       "null",
       [](CoreModules& self, Invocation& call, const CallArgs& args) -> Expected<Json> {
         return self.set_tray(call, args, "icon");
       }},
      {"tray",
       "set_menu",
       {kTray},
       "{rid: number, menu: rid | null}",
       "null",
       [](CoreModules& self, Invocation& call, const CallArgs& args) -> Expected<Json> {
         return self.set_tray(call, args, "menu");
       }},
      {"tray",
       "set_tooltip",
       {kTray},
       "{rid: number, tooltip: string | null}",
       "null",
       [](CoreModules& self, Invocation& call, const CallArgs& args) -> Expected<Json> {
         return self.set_tray(call, args, "tooltip");
       }},
      {"tray",
       "set_title",
       {kTray},
       "{rid: number, title: string | null}",
       "null",
       [](CoreModules& self, Invocation& call, const CallArgs& args) -> Expected<Json> {
         return self.set_tray(call, args, "title");
       }},
      {"tray",
       "set_visible",
       {kTray},
       "{rid: number, visible: boolean}",
       "null",
       [](CoreModules& self, Invocation& call, const CallArgs& args) -> Expected<Json> {
         return self.set_tray(call, args, "visible");
       }},
      {"tray",
       "set_icon_symbolic",
       {kTray},
       "{rid: number, symbolic: boolean}",
       "null",
       [](CoreModules& self, Invocation&, const CallArgs&) -> Expected<Json> {
         // The arguments are not read, so the answer is this error even for a rid that does not
         // exist.
         return no_template_icons(self.desktop_);
       }},
      {"tray",
       "set_menu_on_left_click",
       {kTray},
       "{rid: number, on_left: boolean}",
       "null",
       [](CoreModules& self, Invocation& call, const CallArgs& args) -> Expected<Json> {
         auto tray = self.tray_icon(call, args);
         if (!tray) return tray.error();
         auto on_left = required_bool(args, "on_left");
         if (!on_left) return on_left.error();
         // Written here and not through `set_tray` because the argument's name, "on_left", is not
         // one that `set_tray_option` knows.
         tray.value()->state.menu_on_primary_click = on_left.value();
         self.refresh_trays();
         return Json(nullptr);
       }},
      {"tray",
       "set_icon_folder",
       {kTray},
       "{rid: number, path: string | null}",
       "null",
       [](CoreModules&, Invocation&, const CallArgs&) -> Expected<Json> {
         return Error{
             "an icon folder is not used on this desktop: a page's tray icon shows its image"};
       }},
  };
  return rows;
}

}  // namespace shell
