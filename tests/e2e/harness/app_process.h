#pragma once
// The program under test, started on a test's desktop, with the probe to look inside its window.

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "desktop.h"
#include "test_support.h"
#include "wayland_log.h"

namespace quillmoor::test {

using Json = nlohmann::json;

// Where the program shows its host page: on the remote application's origin, from its own assets.
inline std::string host_page_url() {
  return "https://127.0.0.1:" + std::to_string(QUILLMOOR_E2E_PORT) +
         "/.well-known/com.norvane.quillmoor/index.html";
}

// True in the window's page while that is the host page, whatever its query.
inline std::string on_host_page() {
  return "(location.origin + location.pathname === '" + host_page_url() + "')";
}

struct AppOptions {
  std::string binary = QUILLMOOR_E2E_BINARY;
  std::string data_home;               // empty: a fresh folder; set it to keep web data
  std::string cache_home;              // likewise, for the web view's caches
  std::string config_home;             // likewise, for the desktop's settings (autostart)
  std::vector<std::string> arguments;  // after the program's name
  std::string opener_mode = "record";  // of the recording opener: record, fail or hang
  // Set on top of the test's own environment.
  std::map<std::string, std::string> env;
};

class AppProcess {
 public:
  static std::unique_ptr<AppProcess> start(Desktop& desktop, AppOptions options = {});
  AppProcess(Desktop& desktop, AppOptions options);  // use start()

  // The one managed window titled "Quillmoor", once it is mapped. On Wayland, once the program has
  // committed a buffer for its toplevel of that title; the X window stays 0 there.
  std::optional<::Window> wait_for_window(
      std::chrono::milliseconds timeout = std::chrono::seconds(20));
  ::Window window() const { return window_; }
  // On Wayland: what the program has told the compositor so far.
  const WaylandSession& wayland();

  // Runs `body` as an async function in window `main`'s document: {"ok": .., "value": ..}.
  Json eval(const std::string& body, std::chrono::milliseconds timeout = std::chrono::seconds(15));
  // Like eval, but the value of a call that must succeed.
  Json value(const std::string& body);
  // Waits until `expression` is true in the page.
  bool page_eventually(const std::string& expression,
                       std::chrono::milliseconds timeout = std::chrono::seconds(15));
  Json command_counts();
  // From the probe: {"made": n, "alive": m}, the popups' web views made and not yet finalised.
  Json popup_views();
  // From the probe: the shown windows, [{"title", "decorated", "header": {name: {"text",
  // "visible"}}, "renderer"}].
  Json windows();
  // From the probe: the shown dialog windows, [{"title", "texts": {name: text}, "buttons"}].
  Json dialogs();
  // Has the probe click `button` in the shown dialog that has it, typing `text` into its entry
  // first when given; false when there is no such dialog.
  bool answer_dialog(const std::string& button, std::optional<std::string> text = std::nullopt);
  // Whether the shown window titled `title` draws a title bar of its own (with the window's
  // buttons) that names its page's site.
  bool own_title_bar(const std::string& title);

  std::vector<std::string> opener_calls() const;
  // The URL the opener was given in each call, in order.
  std::vector<std::string> opened_urls() const;
  // Asks the opener for a URL of its own through the page API (a call that is allowed) after
  // actions that must open nothing more, and waits until it has been opened: what was still coming
  // has come by then. The URLs opened before it, earlier sentinels left out; nothing if the
  // sentinel never arrived.
  std::optional<std::vector<std::string>> opened_before_sentinel();
  // Waits until `count` URLs have been opened, the sentinels left out. An opening that is expected
  // is waited for so before a sentinel follows it: two openers started one after the other may
  // write their lines the other way round.
  bool opened_eventually(std::size_t count, std::chrono::milliseconds timeout);
  // Every answer the commands gave, also after the program has ended: "name\tok|rejected\tjson".
  std::vector<std::string> answers() const;
  std::optional<ExitStatus> wait_exit(std::chrono::milliseconds timeout);
  bool running() { return child_ && child_->running(); }
  pid_t pid() const { return child_ ? child_->pid() : -1; }
  // Without the protocol lines that a program on a Wayland desktop writes there for the test.
  std::string standard_error() const;
  // Kills the program's web processes and waits until they are gone.
  bool kill_web_processes();
  const std::string& data_home() const { return options_.data_home; }
  const std::string& config_home() const { return options_.config_home; }

 private:
  std::optional<Json> request(const Json& request, std::chrono::milliseconds timeout);

  Desktop& desktop_;
  AppOptions options_;
  TempDir dir_;
  std::optional<ChildProcess> child_;
  ::Window window_ = 0;
  WaylandSession wayland_;
  std::size_t wayland_read_ = 0;  // how much of the standard error it has read
  int sentinels_ = 0;
};

}  // namespace quillmoor::test
