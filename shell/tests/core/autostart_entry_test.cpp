/*
 * Checks the desktop entry that starts the program at login: where it is stored, how the program's
 * path is quoted in it, and which input is refused. The path and the name end up in a text format
 * of one key per line, so most cases are about characters with a meaning of their own there.
 */
#include "shell/rules/autostart_entry.h"

#include <gtest/gtest.h>

namespace shell {
namespace {

TEST(AutostartEntry, NamedForTheIdentifierInTheAutostartFolder) {
  EXPECT_EQ(autostart_path("/home/u/.config", "com.example.app"),
            "/home/u/.config/autostart/com.example.app.desktop");
}

// The session starts it with the mark of a start at login, which starts it quietly.
TEST(AutostartEntry, StartsTheProgramAtItsPathQuotedForExecWithTheAutostartMark) {
  // Two layers of escaping apply. A quote first becomes \" for the quoted argument, and then the
  // backslash is doubled for the file's string value, giving \\". A single backslash therefore
  // ends up as four, and a percent sign is doubled so that %u is not taken as a field code.
  const struct {
    const char* path;
    const char* exec;
  } cases[] = {
      {"/usr/bin/app", R"(Exec="/usr/bin/app" --autostart)"},
      {"/opt/My App/app", R"(Exec="/opt/My App/app" --autostart)"},
      {"/opt/a\"b/app", R"(Exec="/opt/a\\"b/app" --autostart)"},
      {"/opt/$HOME/`x`/app", R"(Exec="/opt/\\$HOME/\\`x\\`/app" --autostart)"},
      {"/opt/back\\slash/app", R"(Exec="/opt/back\\\\slash/app" --autostart)"},
      {"/opt/100%u/app", R"(Exec="/opt/100%%u/app" --autostart)"},
  };
  for (const auto& c : cases) {
    auto entry = autostart_entry("App", "com.example.app", c.path);
    ASSERT_TRUE(entry) << c.path;
    // The line breaks on both sides make sure the whole line matches, with nothing before or after
    // it.
    EXPECT_NE(entry.value().find(std::string("\n") + c.exec + "\n"), std::string::npos)
        << c.path << ":\n"
        << entry.value();
  }
  auto entry = autostart_entry("App", "com.example.app", "/usr/bin/app");
  ASSERT_TRUE(entry);
  EXPECT_TRUE(entry.value().starts_with("[Desktop Entry]\nType=Application\nName=App\n"));
  EXPECT_NE(entry.value().find("\nIcon=com.example.app\n"), std::string::npos);
}

TEST(AutostartEntry, RefusesAPathThatCouldMakeAKeyOfItsOwn) {
  // The path has to be absolute and free of control characters: a line break would start a second
  // Exec key.
  for (const char* path : {"app", "./app", "/usr/bin/app\nExec=/bin/sh", "/usr/bin/a\tb", ""}) {
    EXPECT_FALSE(autostart_entry("App", "com.example.app", path)) << path;
  }
  // The name is held to the same rule, as it is written to a line of its own too.
  EXPECT_FALSE(autostart_entry("App\nHidden=true", "com.example.app", "/usr/bin/app"));
}

}  // namespace
}  // namespace shell
