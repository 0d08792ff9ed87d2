#pragma once
// The tray tests' desktop: the stand-in tray and dock on the test's session bus, what they saw,
// and the stand-in acting as a tray host on an item.

#include <signal.h>

#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_fixture.h"

namespace quillmoor::test {

using namespace std::chrono_literals;

inline constexpr const char* kAppUri = "application://com.norvane.quillmoor.desktop";
inline constexpr const char* kMainItem = "/StatusNotifierItem";

inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

class TrayTest : public DesktopTest {
 protected:
  // The stand-in tray and dock, once they own their names; each run writes a log of its own.
  bool start_host(bool watcher = true, bool dock = true, bool late_object = false) {
    if (host) stop_host();
    log = desktop->dir().file("tray-host-" + std::to_string(++hosts) + ".log");
    ChildProcess::Options options;
    options.env = desktop->env();
    std::vector<std::string> argv{QUILLMOOR_FAKE_TRAY_HOST, "serve", log};
    if (watcher) argv.push_back("--watcher");
    if (late_object) argv.push_back("--late-object");
    if (dock) argv.push_back("--dock");
    host = ChildProcess::start(argv, options);
    const std::size_t owned = (watcher ? 1 : 0) + (dock ? 1 : 0);
    return host && eventually([&] { return logged("owned").size() == owned; }, 10s);
  }
  void stop_host() {
    host->kill(SIGTERM);
    host->wait(5s);
    host.reset();
  }

  // The stand-in tray (no dock), the remote application, and the program framing it with its
  // own item in the tray. Nothing when any step fails, which is reported.
  std::unique_ptr<AppProcess> start_with_tray() {
    if (!start_host(true, false)) {
      ADD_FAILURE() << "the stand-in tray did not take its name: " << read_file(log);
      return nullptr;
    }
    if (!start_remote()) {
      ADD_FAILURE() << "the sample remote application did not start";
      return nullptr;
    }
    auto app = start_app();
    if (!app) return nullptr;
    if (!frame_loaded(*app)) {
      ADD_FAILURE() << "the frame did not load: " << app->standard_error();
      return nullptr;
    }
    if (!registered_item(1)) return nullptr;
    return app;
  }

  // An item the tray has heard of, by the order it was registered in.
  struct Item {
    std::string name;  // on the bus
    std::string path;
  };
  // The `n`th item registered (from 1), once there are exactly `n`. Nothing, reported, when
  // there are not.
  std::optional<Item> registered_item(std::size_t n) {
    if (!eventually([&] { return logged("registered").size() == n; })) {
      ADD_FAILURE() << "not " << n << " items registered: " << read_file(log);
      return std::nullopt;
    }
    const std::string line = logged("registered")[n - 1];
    return Item{line.substr(0, line.find('\t')), line.substr(line.find('\t') + 1)};
  }

  std::vector<std::string> logged(const std::string& kind) {
    std::vector<std::string> out;
    for (auto& line : lines_of(read_file(log))) {
      if (line.rfind(kind + "\t", 0) == 0) out.push_back(line.substr(kind.size() + 1));
    }
    return out;
  }
  // The launcher updates so far, as "count visible urgent".
  std::vector<std::string> launcher() {
    std::vector<std::string> out;
    for (const auto& line : logged("launcher")) {
      const std::string prefix = std::string(kAppUri) + "\tcount=";
      EXPECT_EQ(line.rfind(prefix, 0), 0u) << line;
      EXPECT_NE(line.find("\tpath=/com/norvane/quillmoor/LauncherEntry"), std::string::npos)
          << line;
      std::string rest = line.substr(prefix.size());
      std::string count = rest.substr(0, rest.find('\t'));
      const bool visible = rest.find("visible=true") != std::string::npos;
      const bool urgent = rest.find("urgent=true") != std::string::npos;
      out.push_back(count + (visible ? " visible" : " hidden") + (urgent ? " urgent" : ""));
    }
    return out;
  }

  // The stand-in acting as a tray host on an item: what it printed, or nothing when it failed.
  std::optional<std::string> as_host(const std::vector<std::string>& args) {
    const std::string out = desktop->dir().file("host-out-" + std::to_string(++calls));
    ChildProcess::Options options;
    options.env = desktop->env();
    options.stdout_path = out;
    std::vector<std::string> argv{QUILLMOOR_FAKE_TRAY_HOST};
    argv.insert(argv.end(), args.begin(), args.end());
    if (run_command(argv, options) != 0) return std::nullopt;
    return read_file(out);
  }
  std::string item_name(AppProcess& app) {
    return "org.kde.StatusNotifierItem-" + std::to_string(app.pid()) + "-1";
  }
  std::optional<std::string> menu_of(AppProcess& app) {
    return as_host({"layout", item_name(app), kMainItem});
  }

  std::optional<ChildProcess> host;
  std::string log;
  int hosts = 0;
  int calls = 0;
};

}  // namespace quillmoor::test
