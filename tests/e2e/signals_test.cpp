// The signals a session, a terminal or a service manager sends to ask the program to end: each
// closes the window and ends the program as Ctrl+Q does, leaving no process and nothing on the
// session bus behind.

#include <signal.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "e2e_fixture.h"
#include "process_tree.h"

namespace quillmoor::test {
namespace {

using namespace std::chrono_literals;

struct SignalCase {
  const char* name;
  int signal;
};

class SignalsTest : public DesktopTest, public ::testing::WithParamInterface<SignalCase> {
 protected:
  // Calls a method of the bus itself; its reply's words.
  std::vector<std::string> ask_bus(const std::string& method, const std::string& arg = "") {
    TempDir dir;
    ChildProcess::Options options;
    options.env = desktop->env();
    options.stdout_path = dir.file("reply");
    std::vector<std::string> argv{"dbus-send",
                                  "--session",
                                  "--print-reply",
                                  "--dest=org.freedesktop.DBus",
                                  "/org/freedesktop/DBus",
                                  "org.freedesktop.DBus." + method};
    if (!arg.empty()) argv.push_back("string:" + arg);
    run_command(argv, options);
    std::vector<std::string> words;
    std::ifstream in(dir.file("reply"));
    for (std::string word; in >> word;) words.push_back(word);
    return words;
  }

  // The processes behind the connections on the desktop's session bus, by name.
  std::map<std::string, pid_t> bus_connections() {
    std::map<std::string, pid_t> found;
    for (const auto& word : ask_bus("ListNames")) {
      if (word.size() < 3 || word.front() != '"' || word.back() != '"') continue;
      const std::string name = word.substr(1, word.size() - 2);
      const auto reply = ask_bus("GetConnectionUnixProcessID", name);
      if (!reply.empty()) found[name] = static_cast<pid_t>(std::atoi(reply.back().c_str()));
    }
    return found;
  }
};

TEST_P(SignalsTest, EndsTheProgramAsQuitDoes) {
  ASSERT_TRUE(start_remote());
  auto app = start_app();
  ASSERT_TRUE(app);
  ASSERT_TRUE(frame_loaded(*app));
  const auto started = descendants(app->pid());
  ASSERT_FALSE(started.empty()) << "no web processes";
  ASSERT_TRUE(bus_connections().contains("com.norvane.quillmoor"));

  ::kill(app->pid(), GetParam().signal);
  auto status = app->wait_exit(15s);
  ASSERT_TRUE(status) << "still running";
  EXPECT_EQ(*status, (ExitStatus{true, 0})) << app->standard_error();
  EXPECT_TRUE(desktop->windows_titled("Quillmoor").empty());
  EXPECT_TRUE(eventually([&] { return std::ranges::none_of(started, alive); }, 10s)) << [&] {
    std::string left;
    for (pid_t pid : started) {
      if (alive(pid)) left += read_file("/proc/" + std::to_string(pid) + "/cmdline") + " ";
    }
    return left;
  }();
  // Services the bus started for the program (the accessibility bus) are the desktop's; no
  // connection of the program's own processes is left.
  std::set<pid_t> ours(started.begin(), started.end());
  ours.insert(app->pid());
  std::string left;
  EXPECT_TRUE(eventually(
      [&] {
        left.clear();
        for (const auto& [name, pid] : bus_connections()) {
          if (ours.contains(pid) || name == "com.norvane.quillmoor") left += name + " ";
        }
        return left.empty();
      },
      10s))
      << left;
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalsTest,
                         ::testing::Values(SignalCase{"SIGTERM", SIGTERM},
                                           SignalCase{"SIGINT", SIGINT},
                                           SignalCase{"SIGHUP", SIGHUP}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillmoor::test
