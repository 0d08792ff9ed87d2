#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "frame_watch.h"
#include "modules/core_modules.h"
#include "navigation_rule.h"
#include "router.h"
#include "shell/app.h"
#include "shell/seam/backend.h"

namespace shell {

class AppWindow;

struct Application::Impl {
  Application* owner = nullptr;  // the handle the plug-ins and the setup step receive
  // Work posted to the loop holds this weakly: none of it runs on an application that is gone.
  std::shared_ptr<int> alive_token = std::make_shared<int>(0);
  // Members go in the reverse of the order they are declared in, and each is declared after
  // what it uses, so that nothing goes while something still reachable may call it: the windows
  // before their delegates (which own the frame watch and its timer), those before the presence
  // and the modules, the router's plug-ins before the modules they refer to, and all of these
  // before the backend, whose desktop, loop and windows they hold; the context goes last.
  Context context;
  std::unique_ptr<Backend> backend;
  // Made in Builder::build; outlives the router and the windows, which refer to it.
  std::unique_ptr<CoreModules> modules;
  Router router;
  SetupStep setup;
  std::unique_ptr<Presence> presence;
  std::string page_api;                   // the page API, a function of the channel's send
  std::vector<std::string> page_scripts;  // the plug-ins' scripts, then the seal
  // One for each configured window, kept as long as the application: each outlives its window.
  std::vector<std::unique_ptr<AppWindow>> window_delegates;
  std::vector<std::shared_ptr<WindowBackend>> windows;
  std::optional<int> requested_exit;
  bool ready = false;
  bool first_start_told = false;  // the start handler has had the first start's arguments
  // Later starts that came before the first document: what they tell a page would go with the
  // document that is replaced as it commits, so they wait for it, in the order they came.
  std::vector<std::vector<std::string>> early_starts;
  std::function<void(const std::string&)> open_externally;
  StartHandler on_start;

  NavigationPolicy navigation_policy() const {
    return {context.local_scheme, context.page_origins, context.browser_schemes,
            context.own_pages_url};
  }
  // A view asks where it may go; a URL for the browser goes there from here, once.
  NavigationVerdict on_navigation(const NavigationRequest& request) const;

  Impl(Context c, Router r, SetupStep s, std::unique_ptr<Backend> b);

  // The loop's first event: the configured windows, the plug-ins' ready hooks, the setup step.
  void on_ready();
  // A call from the page API of `from`'s own page: heard only from a page the window may hold.
  void on_page_message(const std::weak_ptr<WindowBackend>& from, PageMessage message);
  void on_window_closed(const WindowBackend* window);
  void close_all_windows();
};

// One configured window, as the core answers what its view reports and asks: the application's
// rules, modules and presence. The application keeps it for as long as it runs, so it outlives
// its window. It owns the watch of the application's frame when its window holds that frame.
class AppWindow final : public WindowDelegate, private FrameWatchDelegate {
 public:
  // `slot` names the window once it exists.
  AppWindow(Application::Impl& app, std::string label, std::string content_url, bool watched,
            std::shared_ptr<std::weak_ptr<WindowBackend>> slot);
  AppWindow(const AppWindow&) = delete;
  AppWindow& operator=(const AppWindow&) = delete;
  ~AppWindow() override;

  // The watch of the application's frame, when this window holds that frame.
  FrameWatch* frame_watch() { return watch_ ? &*watch_ : nullptr; }

  std::optional<LocalResponse> own_page(std::string_view url) override;
  void on_message(PageMessage message) override;
  void on_closed() override;
  NavigationVerdict on_navigation(const NavigationRequest& request) override;
  std::string on_web_process_gone() override;
  void on_document(const std::string& uri) override;
  void on_frame_request(const FrameRequestReport& report) override;
  void on_frame_document(const std::string& url) override;
  void on_focused() override;

 private:
  Clock::time_point now() override;
  void set_timer(std::optional<std::chrono::milliseconds> after) override;
  bool window_in_sight() override;
  void tell_page(const Json& message) override;
  void log(const std::string& line) override;
  void show_phase(FramePhase phase, const std::string& reason) override;
  void open_sign_in(const std::string& url) override;

  Application::Impl& app_;
  std::string label_;
  std::shared_ptr<std::weak_ptr<WindowBackend>> slot_;
  std::string frame_origin_;  // of the watched frame's application
  std::function<std::string()> recovery_;
  std::string program_;  // lower case, as it goes before what the watch says on standard error
  std::uint64_t frame_timer_ = 0;
  std::optional<FrameWatch> watch_;  // last: its delegate is the rest of this
};

}  // namespace shell
