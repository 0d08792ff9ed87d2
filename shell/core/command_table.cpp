#include "command_table.h"

namespace shell {

namespace {

constexpr std::string_view kApp = "core:app:default";
constexpr std::string_view kEvent = "core:event:default";
constexpr std::string_view kImage = "core:image:default";
constexpr std::string_view kMenu = "core:menu:default";
constexpr std::string_view kPath = "core:path:default";
constexpr std::string_view kResources = "core:resources:default";
constexpr std::string_view kTray = "core:tray:default";
constexpr std::string_view kWebview = "core:webview:default";
constexpr std::string_view kWindow = "core:window:default";
constexpr std::string_view kOpener = "opener:default";

// Sizes and positions are in physical pixels; `scale` turns them into the page's CSS pixels.
// Where the window system tells no positions (Wayland), every position is the origin.
// A "rid" is the number of a native resource held for the calling window until it is released.
constexpr CommandSpec kTable[] = {
    // Application information and application-event listeners.
    {"app", "version", {kApp}, "{}", "string"},
    {"app", "name", {kApp}, "{}", "string"},
    {"app", "identifier", {kApp}, "{}", "string"},
    {"app", "bundle_type", {kApp}, "{}", "\"deb\" | \"unpackaged\""},
    {"app", "shell_version", {kApp}, "{}", "string"},
    {"app", "register_listener", {kApp}, "{event: string, handler: number}", "null"},
    {"app", "remove_listener", {kApp}, "{event: string, handler: number}", "null"},

    // Events between pages and the native side.
    {"event", "listen", {kEvent}, "{event: string, target?: string, handler: number}", "number"},
    {"event", "unlisten", {kEvent}, "{event: string, id: number}", "null"},
    {"event", "emit", {kEvent}, "{event: string, payload?: any}", "null"},
    {"event", "emit_to", {kEvent}, "{target: string, event: string, payload?: any}", "null"},

    // Images: decoded once, held as native resources.
    {"image", "new", {kImage}, "{rgba: number[], width: number, height: number}", "rid"},
    {"image", "from_bytes", {kImage}, "{bytes: number[]} (PNG, JPEG or TIFF)", "rid"},
    {"image", "from_path", {kImage}, "{path: string}", "rid"},
    {"image", "rgba", {kImage}, "{rid: number}", "number[]"},
    {"image", "size", {kImage}, "{rid: number}", "{width, height}"},

    // Menus and their items.
    {"menu", "new", {kMenu}, "{kind: string, options?: object}", "[rid, id]"},
    {"menu", "append", {kMenu}, "{rid: number, items: rid[]}", "null"},
    {"menu", "prepend", {kMenu}, "{rid: number, items: rid[]}", "null"},
    {"menu", "insert", {kMenu}, "{rid: number, items: rid[], position: number}", "null"},
    {"menu", "remove", {kMenu}, "{rid: number, item: rid}", "rid | null"},
    {"menu", "remove_at", {kMenu}, "{rid: number, position: number}", "rid | null"},
    {"menu", "items", {kMenu}, "{rid: number}", "rid[]"},
    {"menu", "get", {kMenu}, "{rid: number, id: string}", "rid | null"},
    {"menu", "popup", {kMenu}, "{rid: number, at?: {x, y}}", "null"},
    {"menu", "create_default", {kMenu}, "{}", "[rid, id]"},
    {"menu", "set_as_app_menu", {kMenu}, "{rid: number}", "rid | null"},
    {"menu", "set_as_window_menu", {kMenu}, "{rid: number, window?: string}", "rid | null"},
    {"menu", "text", {kMenu}, "{rid: number}", "string"},
    {"menu", "set_text", {kMenu}, "{rid: number, text: string}", "null"},
    {"menu", "is_enabled", {kMenu}, "{rid: number}", "boolean"},
    {"menu", "set_enabled", {kMenu}, "{rid: number, enabled: boolean}", "null"},
    {"menu", "set_accelerator", {kMenu}, "{rid: number, accelerator: string | null}", "null"},
    {"menu", "is_checked", {kMenu}, "{rid: number}", "boolean"},
    {"menu", "set_checked", {kMenu}, "{rid: number, checked: boolean}", "null"},
    {"menu", "set_icon", {kMenu}, "{rid: number, icon: rid | null}", "null"},
    {"menu", "set_as_window_list_menu", {kMenu}, "{rid: number}", "null"},
    {"menu", "set_as_help_menu", {kMenu}, "{rid: number}", "null"},

    // Paths: the well-known folders and plain path arithmetic.
    {"path", "resolve_directory", {kPath}, "{directory: string, path?: string}", "string"},
    {"path", "resolve", {kPath}, "{paths: string[]}", "string"},
    {"path", "normalize", {kPath}, "{path: string}", "string"},
    {"path", "join", {kPath}, "{paths: string[]}", "string"},
    {"path", "dirname", {kPath}, "{path: string}", "string"},
    {"path", "extname", {kPath}, "{path: string}", "string"},
    {"path", "basename", {kPath}, "{path: string, ext?: string}", "string"},
    {"path", "is_absolute", {kPath}, "{path: string}", "boolean"},

    // Native resources held for a page.
    {"resources", "close", {kResources}, "{rid: number}", "null"},

    // Tray icons.
    {"tray", "new", {kTray}, "{options: object}", "[rid, id]"},
    {"tray", "get_by_id", {kTray}, "{id: string}", "rid | null"},
    {"tray", "remove_by_id", {kTray}, "{id: string}", "null"},
    {"tray", "set_icon", {kTray}, "{rid: number, icon: rid | null}", "null"},
    {"tray", "set_menu", {kTray}, "{rid: number, menu: rid | null}", "null"},
    {"tray", "set_tooltip", {kTray}, "{rid: number, tooltip: string | null}", "null"},
    {"tray", "set_title", {kTray}, "{rid: number, title: string | null}", "null"},
    {"tray", "set_visible", {kTray}, "{rid: number, visible: boolean}", "null"},
    {"tray", "set_icon_symbolic", {kTray}, "{rid: number, symbolic: boolean}", "null"},
    {"tray", "set_menu_on_left_click", {kTray}, "{rid: number, on_left: boolean}", "null"},
    {"tray", "set_icon_folder", {kTray}, "{rid: number, path: string | null}", "null"},

    // Web views.
    {"webview", "get_all_webviews", {kWebview}, "{}", "[{label, window}]"},
    {"webview", "webview_position", {kWebview}, "{label: string}", "{x, y}"},
    {"webview", "webview_size", {kWebview}, "{label: string}", "{width, height}"},
    {"webview", "internal_toggle_devtools", {kWebview}, "{}", "null"},

    // Windows and monitors: read-only queries, and the shell's maximise toggle.
    {"window", "get_all_windows", {kWindow}, "{}", "string[]"},
    {"window", "scale_factor", {kWindow}, "{label?: string}", "number"},
    {"window", "inner_position", {kWindow}, "{label?: string}", "{x, y}"},
    {"window", "outer_position", {kWindow}, "{label?: string}", "{x, y}"},
    {"window", "inner_size", {kWindow}, "{label?: string}", "{width, height}"},
    {"window", "outer_size", {kWindow}, "{label?: string}", "{width, height}"},
    {"window", "is_fullscreen", {kWindow}, "{label?: string}", "boolean"},
    {"window", "is_minimized", {kWindow}, "{label?: string}", "boolean"},
    {"window", "is_maximized", {kWindow}, "{label?: string}", "boolean"},
    {"window", "is_focused", {kWindow}, "{label?: string}", "boolean"},
    {"window", "is_decorated", {kWindow}, "{label?: string}", "boolean"},
    {"window", "is_resizable", {kWindow}, "{label?: string}", "boolean"},
    {"window", "is_maximizable", {kWindow}, "{label?: string}", "boolean"},
    {"window", "is_minimizable", {kWindow}, "{label?: string}", "boolean"},
    {"window", "is_closable", {kWindow}, "{label?: string}", "boolean"},
    {"window", "is_visible", {kWindow}, "{label?: string}", "boolean"},
    {"window", "is_enabled", {kWindow}, "{label?: string}", "boolean"},
    {"window", "is_always_on_top", {kWindow}, "{label?: string}", "boolean"},
    {"window", "title", {kWindow}, "{label?: string}", "string"},
    {"window", "theme", {kWindow}, "{label?: string}", "\"light\" | \"dark\""},
    {"window", "current_monitor", {kWindow}, "{label?: string}", "monitor | null"},
    {"window", "primary_monitor", {kWindow}, "{label?: string}", "monitor | null"},
    {"window", "monitor_from_point", {kWindow}, "{x: number, y: number}", "monitor | null"},
    {"window", "available_monitors", {kWindow}, "{}", "monitor[]"},
    {"window", "cursor_position", {kWindow}, "{}", "{x, y}"},
    {"window", "internal_toggle_maximize", {kWindow}, "{label?: string}", "null"},

    // Window operations granted one by one.
    {"window", "close", {"core:window:allow-close"}, "{label?: string}", "null"},
    {"window", "minimize", {"core:window:allow-minimize"}, "{label?: string}", "null"},
    {"window", "start_dragging", {"core:window:allow-start-dragging"}, "{label?: string}", "null"},

    // The system-opener facility.
    {"opener",
     "open_url",
     {kOpener, "opener:allow-open-url"},
     "{url: string, with?: string}",
     "null"},
    {"opener", "reveal_item", {kOpener}, "{path: string}", "null"},
    {"opener", "open_path", {}, "{path: string, with?: string}", "null"},
};

constexpr std::string_view kCoreDefaults[] = {kApp,       kEvent, kImage,   kMenu,  kPath,
                                              kResources, kTray,  kWebview, kWindow};

}  // namespace

std::string CommandSpec::key() const {
  std::string key = "plugin:";
  key.append(module).append("|").append(command);
  return key;
}

std::span<const CommandSpec> command_table() {
  return kTable;
}

std::span<const std::string_view> permission_sets(std::string_view permission) {
  if (permission == "core:default") return kCoreDefaults;
  for (const CommandSpec& spec : kTable) {
    for (const std::string_view& set : spec.granted_by) {
      if (!set.empty() && set == permission) return {&set, 1};
    }
  }
  return {};
}

}  // namespace shell
