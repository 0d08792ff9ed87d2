#pragma once
// The shell's portable core modules (app, event, path, resources, and the menu and tray modules
// that are not built yet) and the state that they share for one application.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "event_hub.h"
#include "shell/module_services.h"
#include "shell/plugin.h"

namespace shell {

class CoreModules {
 public:
  CoreModules(const Context& context, std::function<std::vector<Window>()> windows);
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

  struct AppListener {
    std::string window;
    std::string event;
    std::int64_t handler;
  };
  const std::vector<AppListener>& app_listeners() const { return app_listeners_; }

 private:
  Plugin app_module();
  Plugin event_module();
  Plugin path_module();
  Plugin resources_module();
  void deliver(const EventListener& listener, const Json& payload);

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
};

// "deb" when the program runs from the system's own folders, where only a package puts it.
std::string bundle_type(std::string_view executable);

// The menu and tray modules: each command of theirs is refused as not available yet.
Plugin unbuilt_module(std::string_view module);

inline constexpr std::string_view kResourceNotFound = "resource not found";

}  // namespace shell
