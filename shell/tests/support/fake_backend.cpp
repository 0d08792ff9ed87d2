/*
 * Plays the backend to the core by noting each call in a log shared with the test and answering
 * with what the test has set there. Windows and tray items are kept in the log with their wiring,
 * delegates and events, so the test can fire those itself. The log is shared, so it can still be
 * read after the backend is destroyed.
 */
#include "fake_backend.h"

#include <algorithm>

namespace shell::testing {

std::unique_ptr<TrayItem> FakeDesktop::add_tray_item(const TrayState& state, TrayEvents events) {
  struct Item final : TrayItem {
    explicit Item(std::shared_ptr<FakeTray> t) : tray(std::move(t)) {}
    // The record stays in the desktop's list, marked as gone, so a test can still look at its last
    // state and update count.
    ~Item() override { tray->alive = false; }
    void update(const TrayState& state) override {
      tray->state = state;
      ++tray->updates;
    }
    std::shared_ptr<FakeTray> tray;
  };
  auto tray = std::make_shared<FakeTray>(FakeTray{state, std::move(events)});
  trays.push_back(tray);
  return std::make_unique<Item>(tray);
}

FakeBackend::~FakeBackend() {
  const auto trays =
      std::ranges::count_if(log_->desktop.trays, [](const auto& t) { return t->alive; });
  log_->left_when_backend_went =
      FakeBackendLog::Leftovers{static_cast<int>(trays), log_->platform.pending_timers.size()};
}

// The call and the quit handler are noted before the error is returned, so a failed prepare leaves
// them in the log too.
Expected<Ok> FakeBackend::prepare_impl(const PlatformSetup& setup) {
  log_->events.push_back("prepare");
  log_->quit_requested = setup.quit_requested;
  if (log_->prepare_error) return Error{*log_->prepare_error};
  return Ok{};
}

Expected<std::shared_ptr<WindowBackend>> FakeBackend::open_window_impl(
    const WindowSettings& settings, WindowWiring wiring, WindowDelegate& delegate) {
  log_->events.push_back("open " + settings.label);
  if (log_->open_error) return Error{*log_->open_error};
  auto window = std::make_shared<FakeWindow>(settings.label);
  log_->windows.push_back({window, std::move(wiring), delegate});
  return std::shared_ptr<WindowBackend>(window);
}

// Doesn't wait for a quit: it returns once the posted work is done. The reopen comes after that
// work, as a second start would find the application already up.
int FakeBackend::run_impl(LoopEvents events) {
  log_->events.push_back("run");
  events.ready();
  log_->platform.run_posted_work();
  if (log_->reopen_after_ready) {
    events.reopen(log_->reopen_arguments);
    log_->platform.run_posted_work();
  }
  return 0;
}

void FakeBackend::quit_impl() {
  log_->events.push_back("quit");
}

}  // namespace shell::testing
