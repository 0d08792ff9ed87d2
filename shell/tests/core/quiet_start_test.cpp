/*
 * Checks two start-up decisions row by row: how the first window shows, given login and tray
 * facts, and whether a start with given arguments raises windows. Each row passes its own input
 * and shares no state.
 */
#include "shell/rules/quiet_start.h"

#include <gtest/gtest.h>

#include <vector>

namespace shell {
namespace {

TEST(QuietStart, AtLoginTheWindowHidesToTheTrayOrIsMinimised) {
  const struct {
    StartFacts facts;
    FirstShow show;
  } cases[] = {
      {{.at_login = false, .tray_host = false}, FirstShow::as_set},
      {{.at_login = false, .tray_host = true}, FirstShow::as_set},
      {{.at_login = true, .tray_host = true}, FirstShow::hidden},
      // Hidden with no tray to bring it back from, it could only be reached by starting it again.
      {{.at_login = true, .tray_host = false}, FirstShow::minimized},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decide_first_show(c.facts), c.show)
        << "at login " << c.facts.at_login << ", tray host " << c.facts.tray_host;
  }
}

TEST(QuietStart, OnlyTheAutostartEntryLeavesARunningWindowWhereItIs) {
  // The flag wins over a link that follows it; no arguments, a link alone or an unknown flag all
  // raise.
  const struct {
    std::vector<std::string> arguments;
    bool raises;
  } cases[] = {
      {{}, true},
      {{"https://app.example/inbox"}, true},
      {{"--autostart"}, false},
      {{"--autostart", "https://app.example/inbox"}, false},
      {{"--bogus"}, true},
  };
  for (const auto& c : cases) {
    // An empty list has no first element to print, so it is tested before indexing.
    EXPECT_EQ(raises_windows(c.arguments), c.raises) << (c.arguments.empty() ? "" : c.arguments[0]);
  }
}

}  // namespace
}  // namespace shell
