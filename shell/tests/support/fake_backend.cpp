#include "fake_backend.h"

#include <sys/wait.h>

#include <deque>
#include <random>

#include "shell/file_manager.h"
#include "shell/main_loop.h"
#include "shell/random_bytes.h"
#include "shell/special_folders.h"

namespace shell {

namespace {
std::deque<std::function<void()>>& posted() {
  static std::deque<std::function<void()>> queue;
  return queue;
}
}  // namespace

void post_to_loop(std::function<void()> work) {
  posted().push_back(std::move(work));
}

std::uint64_t start_timer(std::chrono::milliseconds delay, std::function<void()> work) {
  auto& timers = testing::fake_timers();
  const std::uint64_t number = timers.next++;
  timers.pending.push_back({number, delay, std::move(work)});
  return number;
}

void cancel_timer(std::uint64_t timer) {
  std::erase_if(testing::fake_timers().pending,
                [timer](const testing::FakeTimers::Timer& t) { return t.number == timer; });
}

void watch_network(std::function<void()> on_back) {
  testing::fake_timers().network_watchers.push_back(std::move(on_back));
}

void watch_child(pid_t pid, std::function<void(ChildEnd)> on_end) {
  post_to_loop([pid, on_end = std::move(on_end)] {
    int status = 0;
    waitpid(pid, &status, 0);
    on_end(WIFEXITED(status) ? ChildEnd{ChildEnd::Kind::exited, WEXITSTATUS(status)}
                             : ChildEnd{ChildEnd::Kind::signalled, WTERMSIG(status)});
  });
}

void random_bytes(std::span<std::uint8_t> out) {
  std::random_device source;
  for (auto& byte : out) byte = static_cast<std::uint8_t>(source());
}

void show_in_file_manager(const std::string& path, std::function<void(bool)> done) {
  auto& manager = testing::fake_file_manager();
  if (manager.present) manager.shown.push_back(path);
  post_to_loop([done = std::move(done), present = manager.present] { done(present); });
}

// A desktop with no user folders set up: tests give FolderEnvironment its own answers.
std::optional<std::string> special_folder(SpecialFolder) {
  return std::nullopt;
}

namespace testing {

FakeTimers& fake_timers() {
  static FakeTimers timers;
  return timers;
}

std::unique_ptr<TrayItem> FakeDesktop::add_tray_item(const TrayState& state, TrayEvents events) {
  struct Item final : TrayItem {
    explicit Item(std::shared_ptr<FakeTray> t) : tray(std::move(t)) {}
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

FakeFileManager& fake_file_manager() {
  static FakeFileManager manager;
  return manager;
}

void run_posted_work() {
  while (!posted().empty()) {
    auto work = std::move(posted().front());
    posted().pop_front();
    work();
  }
}

Expected<Ok> FakeBackend::prepare_impl(const PlatformSetup& setup) {
  log_->events.push_back("prepare");
  log_->quit_requested = setup.quit_requested;
  if (log_->prepare_error) return Error{*log_->prepare_error};
  return Ok{};
}

Expected<std::shared_ptr<WindowBackend>> FakeBackend::open_window_impl(
    const WindowSettings& settings, WindowWiring wiring) {
  log_->events.push_back("open " + settings.label);
  if (log_->open_error) return Error{*log_->open_error};
  auto window = std::make_shared<FakeWindow>(settings.label);
  log_->windows.emplace_back(window, std::move(wiring));
  return std::shared_ptr<WindowBackend>(window);
}

int FakeBackend::run_impl(LoopEvents events) {
  log_->events.push_back("run");
  events.ready();
  run_posted_work();
  if (log_->reopen_after_ready) {
    events.reopen(log_->reopen_arguments);
    run_posted_work();
  }
  return 0;
}

void FakeBackend::quit_impl() {
  log_->events.push_back("quit");
}

}  // namespace testing
}  // namespace shell
