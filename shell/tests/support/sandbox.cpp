/*
 * Gives a test an environment cut off from the user's desktop, and can run a private dbus-daemon
 * whose address the caller gets back.
 */
#include "sandbox.h"

#include <stdlib.h>

#include <chrono>
#include <filesystem>

#include "deadline.h"

namespace shell::testing {

std::map<std::string, std::string> private_folders_without_bus(const std::string& root) {
  const std::filesystem::path at(root);
  return {{"XDG_DATA_HOME", at / "data"},
          {"XDG_CACHE_HOME", at / "cache"},
          {"XDG_CONFIG_HOME", at / "config"},
          {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (at / "no-bus").string()}};
}

void isolate_this_process(const std::string& root) {
  for (const auto& [name, value] : private_folders_without_bus(root)) {
    // The 1 replaces values inherited from the user's session, which would otherwise win.
    setenv(name.c_str(), value.c_str(), 1);
  }
}

std::optional<std::string> start_session_bus(const TempDir& dir, std::optional<ChildProcess>& bus) {
  const std::string address = "unix:path=" + dir.file("bus");
  ChildProcess::Options options;
  options.env["XDG_RUNTIME_DIR"] = dir.path();
  // With --nofork the daemon stays the very process `bus` holds, not a detached child of it.
  bus = ChildProcess::start({"dbus-daemon", "--session", "--nofork", "--address=" + address},
                            options);
  if (!bus || !eventually([&] { return std::filesystem::exists(dir.file("bus")); },
                          std::chrono::seconds(10))) {
    // After a timeout `bus` still holds the started daemon.
    return std::nullopt;
  }
  return address;
}

}  // namespace shell::testing
