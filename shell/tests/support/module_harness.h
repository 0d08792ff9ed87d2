#pragma once
// The shell's portable core modules over fake windows, called as the router would call them.

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "fake_backend.h"
#include "fake_window.h"
#include "modules/core_modules.h"
#include "reply_log.h"

namespace shell::testing {

class ModuleHarness {
 public:
  explicit ModuleHarness(std::vector<std::string> labels = {"main", "other"}) {
    context_.identity = {"demoapp", "1.2.3", "org.example.demoapp"};
    for (auto& label : labels) windows_.push_back(std::make_shared<FakeWindow>(label));
    for (auto& window : windows_) window->commit();  // scripts run at once, not held
    modules_ = std::make_unique<CoreModules>(
        context_, platform_,
        [this] { return std::vector<Window>(windows_.begin(), windows_.end()); }, desktop_);
    plugins_ = modules_->plugins();
  }

  // Calls "plugin:<module>|<command>" from a page of `window` on `origin`; the one answer.
  Answer call(const std::string& window, std::string_view key, Payload args = Json::object(),
              std::string origin = "local") {
    auto log = std::make_shared<ReplyLog>();
    Invocation invocation = testing::invocation(std::string(key), std::move(args), log,
                                                window.empty() ? Window() : Window(find(window)));
    invocation.origin = std::move(origin);
    const auto parsed = parse_plugin_key(key);
    const std::string module(parsed ? parsed->module : "");
    const std::string command(parsed ? parsed->command : "");
    auto plugin = std::ranges::find(plugins_, module, &Plugin::name);
    if (plugin == plugins_.end() || !plugin->handle(invocation, command)) {
      invocation.reply.reject(command_not_found(invocation.name));
    }
    return log->answers.empty() ? Answer{false, "<no answer>"} : log->answers.front();
  }

  std::shared_ptr<FakeWindow> find(const std::string& label) const {
    for (const auto& window : windows_) {
      if (window->label() == label) return window;
    }
    return nullptr;
  }
  // The window closes as the platform reports it: gone from the list, and the modules told.
  void close(const std::string& label) {
    std::erase_if(windows_, [&](const auto& w) { return w->label() == label; });
    modules_->window_closed(label);
  }
  CoreModules& modules() { return *modules_; }
  // The modules read it on every call, so a test may change it after they are made.
  Context& context() { return context_; }
  FakeDesktop& desktop() { return desktop_; }
  FakePlatform& platform() { return platform_; }
  std::vector<Plugin>& plugins() { return plugins_; }

 private:
  Context context_;
  FakePlatform platform_;
  FakeDesktop desktop_;  // outlives the modules' tray icons
  std::vector<std::shared_ptr<FakeWindow>> windows_;
  std::unique_ptr<CoreModules> modules_;
  std::vector<Plugin> plugins_;
};

}  // namespace shell::testing
