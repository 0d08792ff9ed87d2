#include "command_table.h"

#include <iterator>
#include <vector>

#include "modules/core_modules.h"

namespace shell {

namespace {

constexpr std::string_view kMenu = "core:menu:default";
constexpr std::string_view kTray = "core:tray:default";
constexpr std::string_view kOpener = "opener:default";

// A "rid" is the number of a native resource held for the calling window until it is released.
// The other core modules keep their rows beside their code.
constexpr CommandSpec kTable[] = {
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

    // The system-opener facility.
    {"opener",
     "open_url",
     {kOpener, "opener:allow-open-url"},
     "{url: string, with?: string}",
     "null"},
    {"opener", "reveal_item", {kOpener}, "{path: string}", "null"},
    {"opener", "open_path", {}, "{path: string, with?: string}", "null"},
};

constexpr std::string_view kCoreDefaults[] = {"core:app:default",
                                              "core:event:default",
                                              "core:image:default",
                                              kMenu,
                                              "core:path:default",
                                              "core:resources:default",
                                              kTray,
                                              "core:webview:default",
                                              "core:window:default"};

std::vector<CommandSpec> all_rows() {
  std::vector<CommandSpec> rows(std::begin(kTable), std::end(kTable));
  for (auto module : {CoreModules::app_commands(), CoreModules::event_commands(), image_commands(),
                      CoreModules::path_commands(), CoreModules::resources_commands(),
                      webview_commands(), window_commands()}) {
    rows.insert(rows.end(), module.begin(), module.end());
  }
  return rows;
}

}  // namespace

std::string CommandSpec::key() const {
  std::string key = "plugin:";
  key.append(module).append("|").append(command);
  return key;
}

std::span<const CommandSpec> command_table() {
  static const std::vector<CommandSpec> rows = all_rows();
  return rows;
}

std::span<const std::string_view> permission_sets(std::string_view permission) {
  if (permission == "core:default") return kCoreDefaults;
  for (const CommandSpec& spec : command_table()) {
    for (const std::string_view& set : spec.granted_by) {
      if (!set.empty() && set == permission) return {&set, 1};
    }
  }
  return {};
}

}  // namespace shell
