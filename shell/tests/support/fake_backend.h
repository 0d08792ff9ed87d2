#pragma once
// A backend without a platform: windows that note what they are asked, a loop that runs posted
// work until none is left, and the calls it got, for tests of the core's decisions.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fake_platform.h"
#include "fake_window.h"
#include "shell/seam/backend.h"
#include "shell/seam/desktop.h"

namespace shell::testing {

// A tray item as the fake desktop holds it: what it shows, each update, and its events to fire.
struct FakeTray {
  TrayState state;
  TrayEvents events;
  int updates = 0;
  bool alive = true;
};

class FakeDesktop final : public Desktop {
 public:
  std::span<const DesktopFeature> unsupported_features() const override { return unsupported; }
  std::unique_ptr<TrayItem> add_tray_item(const TrayState& state, TrayEvents events) override;
  bool tray_host_present() const override { return tray_host; }
  void set_launcher(const LauncherState& state) override { launcher.push_back(state); }
  bool starts_at_login() const override { return at_login; }
  Expected<Ok> set_start_at_login(bool on) override {
    if (login_error) return Error{*login_error};
    at_login = on;
    return Ok{};
  }

  std::vector<std::shared_ptr<FakeTray>> trays;  // in the order they were added, gone ones too
  std::vector<LauncherState> launcher;           // every state sent
  bool at_login = false;
  bool tray_host = false;
  std::optional<std::string> login_error;  // set to make turning it on or off fail
  // As a desktop of today's Linux: neither is there.
  std::vector<DesktopFeature> unsupported{DesktopFeature::menu_bar, DesktopFeature::template_icons};
};

// A window as the core asked for it: the fake, its wiring, and the core's delegate to report to.
struct FakeOpenedWindow {
  std::shared_ptr<FakeWindow> window;
  WindowWiring wiring;
  WindowDelegate& delegate;
};

struct FakeBackendLog {
  FakeDesktop desktop;
  FakePlatform platform;            // its loop runs while the backend runs, and when a test says
  std::vector<std::string> events;  // "prepare", "open main", "quit", ...
  std::vector<FakeOpenedWindow> windows;
  std::optional<std::string> prepare_error;   // set to make prepare fail
  std::optional<std::string> open_error;      // set to make every window fail to open
  bool reopen_after_ready = false;            // as if the user started the application again
  std::vector<std::string> reopen_arguments;  // what that second start was given
  std::vector<std::string_view> unsupported_settings;  // what the fake platform cannot honour
  std::function<void()> quit_requested;                // as the platform got it: Quit, or a signal
  // What of its desktop and platform was still in use when the backend went: tray items on the
  // desktop, and timers not yet run. Any is a fault of the core's, since both go with a real
  // backend.
  struct Leftovers {
    int trays = 0;
    std::size_t timers = 0;
  };
  std::optional<Leftovers> left_when_backend_went;
};

class FakeBackend final : public Backend {
 public:
  explicit FakeBackend(std::shared_ptr<FakeBackendLog> log) : log_(std::move(log)) {}
  ~FakeBackend() override;

 private:
  Expected<Ok> prepare_impl(const PlatformSetup& setup) override;
  Expected<std::shared_ptr<WindowBackend>> open_window_impl(const WindowSettings& settings,
                                                            WindowWiring wiring,
                                                            WindowDelegate& delegate) override;
  int run_impl(LoopEvents events) override;
  void quit_impl() override;
  Desktop& desktop_impl() override { return log_->desktop; }
  Platform& platform_impl() override { return log_->platform; }
  std::span<const std::string_view> unsupported_window_settings_impl() const override {
    return log_->unsupported_settings;
  }

  std::shared_ptr<FakeBackendLog> log_;
};

}  // namespace shell::testing
