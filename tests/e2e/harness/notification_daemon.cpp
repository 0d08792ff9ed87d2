/*
 * Runs dunst on a test's desktop and talks to it through dunstctl, with each question a
 * short-lived command whose output goes to a file and is read back. Starting writes a
 * configuration, launches the daemon and polls until it answers; the other methods all go through
 * the same command helper and turn its missing answer into -1, false, an empty list or a
 * placeholder text.
 */
#include "notification_daemon.h"

#include <cstdio>
#include <fstream>

#include <nlohmann/json.hpp>

namespace quillmoor::test {

namespace {

using namespace std::chrono_literals;

// Nothing expires by itself: a test decides when a notification goes.
constexpr const char* kConfig = R"([global]
    monitor = 0
[urgency_low]
    timeout = 0
[urgency_normal]
    timeout = 0
[urgency_critical]
    timeout = 0
)";

// Each field of a history entry is wrapped in an object, so {"summary": {"data": "Hi"}} gives "Hi"
// for "summary". A missing field or one that isn't a string gives an empty text.
std::string text_of(const nlohmann::json& entry, const char* key) {
  const auto found = entry.find(key);
  if (found == entry.end() || !found->is_object()) return "";
  const auto& data = (*found)["data"];
  return data.is_string() ? data.get<std::string>() : "";
}

}  // namespace

std::unique_ptr<NotificationDaemon> NotificationDaemon::start(Desktop& desktop) {
  auto daemon = std::make_unique<NotificationDaemon>(desktop);
  const std::string config = daemon->dir_.file("dunstrc");
  std::ofstream(config) << kConfig;
  ChildProcess::Options options;
  options.env = desktop.env();
  if (desktop.kind() == DesktopKind::wayland) {
    // The daemon draws with layer-shell or X11, and Weston has no layer-shell: it gets a display
    // of its own. The program reaches it on the session bus either way.
    auto display = start_xvfb(daemon->display_);
    if (!display) return nullptr;
    options.env["DISPLAY"] = *display;
    options.env["WAYLAND_DISPLAY"] = "";
  }
  // A home and configuration directory of its own keep the user's settings out of the test.
  options.env["HOME"] = daemon->dir_.path();
  options.env["XDG_CONFIG_HOME"] = daemon->dir_.file("config");
  options.stderr_path = daemon->dir_.file("stderr");
  daemon->daemon_ = ChildProcess::start({"dunst", "-config", config}, options);
  if (!daemon->daemon_) return nullptr;
  // A running process may not be on the bus yet, so a harmless query is repeated until it
  // succeeds.
  if (!eventually([&] { return daemon->control({"is-paused"}).has_value(); }, 10s)) return nullptr;
  return daemon;
}

std::optional<std::string> NotificationDaemon::control(const std::vector<std::string>& args) {
  ChildProcess::Options options;
  options.env = desktop_.env();
  options.stdout_path = dir_.file("control.out");
  std::remove(options.stdout_path.c_str());  // the output file is appended to
  std::vector<std::string> argv = {"dunstctl"};
  argv.insert(argv.end(), args.begin(), args.end());
  if (run_command(argv, options, 10s) != 0) return std::nullopt;
  return read_file(options.stdout_path);
}

// The count comes as text, and stoi ignores what follows the digits: "2\n" gives 2. -1 means no
// usable answer, as distinct from 0 for nothing shown.
int NotificationDaemon::displayed() {
  auto out = control({"count", "displayed"});
  if (!out) return -1;
  try {
    return std::stoi(*out);
  } catch (const std::exception&) {
    return -1;
  }
}

std::string NotificationDaemon::log() {
  return read_file(dir_.file("stderr")) + control({"count"}).value_or("no count");
}

bool NotificationDaemon::click_first() {
  return control({"action", "0"}).has_value();
}

std::vector<DesktopNotification> NotificationDaemon::close_all_and_read_history() {
  control({"close-all"});
  std::vector<DesktopNotification> out;
  auto text = control({"history"});
  if (!text) return out;
  // With exceptions off, malformed text gives a discarded value, which the is_object check below
  // turns away.
  const auto json = nlohmann::json::parse(*text, nullptr, false);
  if (!json.is_object() || !json.contains("data") || !json["data"].is_array() ||
      json["data"].empty()) {
    return out;
  }
  // Newest first in the daemon's answer.
  for (const auto& entry : json["data"][0]) {
    // Inserting at the front reverses the order: an answer of C, B, A comes out as A, B, C.
    out.insert(out.begin(),
               DesktopNotification{text_of(entry, "appname"), text_of(entry, "summary"),
                                   text_of(entry, "body"), text_of(entry, "icon_path")});
  }
  return out;
}

}  // namespace quillmoor::test
