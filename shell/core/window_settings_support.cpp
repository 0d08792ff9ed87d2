/*
 * Finds the first setting that a window asks for and its backend cannot carry out. A static table
 * pairs each field's name with a test of whether a record departs from that field's default;
 * refused_setting walks the table, runs the tests and looks up the names that pass in the
 * backend's list. The table is the only link between names and members, so a member missing from
 * it is never refused, even when a backend names it. The order of its entries decides which name
 * is reported when several would do.
 */
#include "window_settings_support.h"

#include <algorithm>
#include <array>
#include <functional>

namespace shell {

namespace {

// One row of the table. It holds only a view and a plain function pointer, which lets the whole
// table be built at compile time; a test that captured something would not convert to the pointer.
struct Field {
  // Has to be spelled exactly as backends write it in their lists, since the two are compared as
  // text.
  std::string_view name;
  // True when the record wants more than the default. Tests of a bool have the default built into
  // their sense: "!s.resizable" takes true as the default, so a changed default needs its test
  // changed too. For most optional members any value counts as asking, but devtools set to false
  // asks for nothing.
  bool (*asks)(const WindowSettings& s);
};

// The width and height tests compare with this record, so they follow a change of those defaults
// by themselves. It is read when a test runs and not when the table is built, so it need not be
// constexpr.
const WindowSettings kDefault{};

// Every member of WindowSettings, in its order. The label, the content and the title are what a
// window is, so every backend carries them out and they are not listed.
constexpr auto kFields = std::to_array<Field>({
    {"create_at_start", [](const WindowSettings& s) { return !s.create_at_start; }},
    {"width", [](const WindowSettings& s) { return s.width != kDefault.width; }},
    {"height", [](const WindowSettings& s) { return s.height != kDefault.height; }},
    {"min_width", [](const WindowSettings& s) { return s.min_width.has_value(); }},
    {"min_height", [](const WindowSettings& s) { return s.min_height.has_value(); }},
    {"max_width", [](const WindowSettings& s) { return s.resizable && s.max_width.has_value(); }},
    {"max_height", [](const WindowSettings& s) { return s.resizable && s.max_height.has_value(); }},
    {"x", [](const WindowSettings& s) { return s.x.has_value(); }},
    {"y", [](const WindowSettings& s) { return s.y.has_value(); }},
    {"center", [](const WindowSettings& s) { return s.center; }},
    {"prevent_overflow", [](const WindowSettings& s) { return s.prevent_overflow.has_value(); }},
    {"resizable", [](const WindowSettings& s) { return !s.resizable; }},
    {"maximizable", [](const WindowSettings& s) { return !s.maximizable; }},
    {"minimizable", [](const WindowSettings& s) { return !s.minimizable; }},
    {"closable", [](const WindowSettings& s) { return !s.closable; }},
    {"decorations", [](const WindowSettings& s) { return !s.decorations; }},
    {"title_bar_style",
     [](const WindowSettings& s) { return s.title_bar_style != TitleBarStyle::visible; }},
    {"hidden_title", [](const WindowSettings& s) { return s.hidden_title; }},
    {"traffic_light_position",
     [](const WindowSettings& s) { return s.traffic_light_position.has_value(); }},
    {"transparent", [](const WindowSettings& s) { return s.transparent; }},
    {"shadow", [](const WindowSettings& s) { return !s.shadow; }},
    {"background_color", [](const WindowSettings& s) { return s.background_color.has_value(); }},
    {"window_effects", [](const WindowSettings& s) { return s.window_effects.has_value(); }},
    {"theme", [](const WindowSettings& s) { return s.theme.has_value(); }},
    {"visible", [](const WindowSettings& s) { return !s.visible; }},
    {"focused", [](const WindowSettings& s) { return !s.focused; }},
    {"focusable", [](const WindowSettings& s) { return !s.focusable; }},
    {"maximized", [](const WindowSettings& s) { return s.maximized; }},
    {"fullscreen", [](const WindowSettings& s) { return s.fullscreen; }},
    {"always_on_top", [](const WindowSettings& s) { return s.always_on_top; }},
    {"always_on_bottom", [](const WindowSettings& s) { return s.always_on_bottom; }},
    {"visible_on_all_workspaces",
     [](const WindowSettings& s) { return s.visible_on_all_workspaces; }},
    {"content_protected", [](const WindowSettings& s) { return s.content_protected; }},
    {"skip_taskbar", [](const WindowSettings& s) { return s.skip_taskbar; }},
    {"accept_first_mouse", [](const WindowSettings& s) { return s.accept_first_mouse; }},
    {"tabbing_identifier",
     [](const WindowSettings& s) { return s.tabbing_identifier.has_value(); }},
    {"parent", [](const WindowSettings& s) { return s.parent.has_value(); }},
    {"window_class_name", [](const WindowSettings& s) { return s.window_class_name.has_value(); }},
    {"user_agent", [](const WindowSettings& s) { return s.user_agent.has_value(); }},
    {"devtools", [](const WindowSettings& s) { return s.devtools.value_or(false); }},
    {"zoom_hotkeys", [](const WindowSettings& s) { return s.zoom_hotkeys; }},
    {"drag_drop", [](const WindowSettings& s) { return !s.drag_drop; }},
    {"drag_strip", [](const WindowSettings& s) { return s.drag_strip.has_value(); }},
    {"private_browsing", [](const WindowSettings& s) { return s.private_browsing; }},
    {"data_directory", [](const WindowSettings& s) { return s.data_directory.has_value(); }},
    {"data_store_identifier",
     [](const WindowSettings& s) { return s.data_store_identifier.has_value(); }},
    {"proxy_url", [](const WindowSettings& s) { return s.proxy_url.has_value(); }},
    {"additional_browser_args",
     [](const WindowSettings& s) { return s.additional_browser_args.has_value(); }},
    {"browser_extensions", [](const WindowSettings& s) { return s.browser_extensions; }},
    {"secure_scheme_local_origin",
     [](const WindowSettings& s) { return s.secure_scheme_local_origin; }},
    {"scripting_disabled", [](const WindowSettings& s) { return s.scripting_disabled; }},
    {"link_previews", [](const WindowSettings& s) { return !s.link_previews; }},
    {"input_accessory_view_disabled",
     [](const WindowSettings& s) { return s.input_accessory_view_disabled; }},
    {"background_throttling",
     [](const WindowSettings& s) { return s.background_throttling.has_value(); }},
    {"scroll_bar_style",
     [](const WindowSettings&
            s) { return s.scroll_bar_style != ScrollBarStyle::platform_default; }},
});

}  // namespace

// Returns a copy of the name, so the result does not depend on how long the caller's list lives.
// With an empty list nothing is ever refused.
std::optional<std::string> refused_setting(const WindowSettings& settings,
                                           std::span<const std::string_view> unsupported) {
  // Walks the table and not the backend's list, so the answer does not change with the order in
  // which a backend names its fields: with center and theme both set and the list "theme",
  // "center", the result is "center".
  for (const Field& field : kFields) {
    // The test runs first, so fields left at their default cost no search. A fixed-size window
    // with a maximum width, on a backend that lists "max_width" and "resizable", passes the first
    // and is refused for "resizable".
    if (field.asks(settings) && std::ranges::find(unsupported, field.name) != unsupported.end()) {
      return std::string(field.name);
    }
  }
  return std::nullopt;
}

}  // namespace shell
