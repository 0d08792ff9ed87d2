#pragma once
// The shell's core modules (app, event, path, resources, menu, tray, window, webview and image)
// and the state that they share for one application.

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "event_hub.h"
#include "menu_items.h"
#include "shell/call_args.h"
#include "shell/module_services.h"
#include "shell/plugin.h"
#include "shell/plugin_commands.h"
#include "shell/seam/desktop.h"

namespace shell {

class CoreModules {
 public:
  CoreModules(const Context& context, Platform& platform,
              std::function<std::vector<Window>()> windows, Desktop& desktop);
  CoreModules(const CoreModules&) = delete;
  CoreModules& operator=(const CoreModules&) = delete;

  // The plug-ins; they refer to this object, which must outlive them.
  std::vector<Plugin> plugins();
  ModuleServices& services() { return services_; }
  // The name under which the page API keeps its event callbacks in each top-level document.
  const std::string& callbacks_name() const { return callbacks_name_; }

  void emit(std::string_view event, const Json& payload, const std::optional<std::string>& target);
  // To `window` now, and again to each listener that the window's document registers later: for
  // a state that its page asks for only once its own script runs.
  void emit_kept(std::string_view window, std::string_view event, const Json& payload);
  // What a window's old document registered is void once a new one replaces it.
  void document_replaced(std::string_view window);
  void window_closed(std::string_view window);
  // What a page's Quit item does.
  void set_quit(std::function<void()> quit) { quit_ = std::move(quit); }

  struct AppListener {
    std::string window;
    std::string event;
    std::int64_t handler;
  };
  const std::vector<AppListener>& app_listeners() const { return app_listeners_; }

  // The command table's rows of the modules whose code is this class's own.
  static std::span<const CommandSpec> app_commands();
  static std::span<const CommandSpec> event_commands();
  static std::span<const CommandSpec> path_commands();
  static std::span<const CommandSpec> resources_commands();
  static std::span<const CommandSpec> menu_commands();
  static std::span<const CommandSpec> tray_commands();

 private:
  void deliver(const EventListener& listener, const Json& payload);
  Expected<std::shared_ptr<MenuItem>> menu_item(const Invocation& call, const CallArgs& args,
                                                std::string_view name);
  // The item of `rid` when it holds items: a menu or a submenu.
  Expected<std::shared_ptr<MenuItem>> menu_of(const Invocation& call, const CallArgs& args);
  // Takes the item at `at` out of `menu`; its rid.
  Json remove_item(MenuItem& menu, std::size_t at);
  Expected<Ok> set_accelerator(MenuItem& item, const Json* value);
  Expected<Ok> set_item_icon(const Invocation& call, MenuItem& item, const Json* value);
  Expected<Ok> add_items(const Invocation& call, MenuItem& menu, const CallArgs& args,
                         std::optional<std::size_t> position);
  // A choice in `menu`, shown for `window`'s page: a check item toggles, and the page hears it.
  void menu_chosen(const std::string& window, const std::shared_ptr<MenuItem>& menu,
                   std::int32_t number);
  Expected<std::shared_ptr<TrayIcon>> tray_icon(const Invocation& call, const CallArgs& args);
  Expected<Ok> set_tray_option(const Invocation& call, TrayIcon& tray, const CallArgs& args,
                               std::string_view name);
  // Sets one option of the call's tray icon from its arguments.
  Expected<Json> set_tray(Invocation& call, const CallArgs& args, std::string_view option);
  // Shows every live tray icon as its menu now stands; forgets the ones that are gone.
  void refresh_trays();

  ResourceTable resources_;
  ModuleServices services_;
  EventHub events_;
  std::vector<AppListener> app_listeners_;
  struct Kept {
    std::string window;
    std::string event;
    Json payload;
  };
  std::vector<Kept> kept_;
  std::string callbacks_name_;
  Desktop& desktop_;
  std::function<void()> quit_;
  std::int32_t next_menu_number_ = 1;
  std::vector<std::weak_ptr<TrayIcon>> trays_;
};

inline constexpr std::string_view kResourceNotFound = "resource not found";

// Whether the backend says its desktop cannot do `feature`.
inline bool lacks(const Desktop& desktop, DesktopFeature feature) {
  const std::span<const DesktopFeature> unsupported = desktop.unsupported_features();
  return std::ranges::find(unsupported, feature) != unsupported.end();
}

}  // namespace shell
