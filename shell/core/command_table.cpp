/*
 * Joins the modules' command rows into one table, built on the first call and kept for the life of
 * the process, and resolves a permission name to the sets it stands for.
 */
#include "command_table.h"

#include <vector>

#include "modules/core_modules.h"

namespace shell {

namespace {

// No opener set is listed, so "core:default" does not stand for one although the opener's rows are
// in the table.
constexpr std::string_view kCoreDefaults[] = {
    "core:app:default",  "core:event:default",   "core:image:default",
    "core:menu:default", "core:path:default",    "core:resources:default",
    "core:tray:default", "core:webview:default", "core:window:default"};

std::vector<CommandSpec> all_rows() {
  std::vector<CommandSpec> rows;
  for (auto module : {CoreModules::app_commands(), CoreModules::event_commands(), image_commands(),
                      CoreModules::menu_commands(), CoreModules::path_commands(),
                      CoreModules::resources_commands(), CoreModules::tray_commands(),
                      webview_commands(), window_commands(), opener_commands()}) {
    rows.insert(rows.end(), module.begin(), module.end());
  }
  return rows;
}

}  // namespace

std::span<const CommandSpec> command_table() {
  static const std::vector<CommandSpec> rows = all_rows();
  return rows;
}

std::span<const std::string_view> permission_sets(std::string_view permission) {
  if (permission == "core:default") return kCoreDefaults;
  for (const CommandSpec& spec : command_table()) {
    // Taken by reference because the returned span points at this very element; a copy would be
    // gone after the return.
    for (const std::string_view& set : spec.granted_by) {
      if (!set.empty() && set == permission) return {&set, 1};
    }
  }
  return {};
}

}  // namespace shell
