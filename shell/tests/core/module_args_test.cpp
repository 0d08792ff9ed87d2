// What the portable core modules answer to arguments a page got wrong, and that every command of
// the table reaches its module.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <limits>

#include "command_table.h"
#include "module_harness.h"

namespace shell {
namespace {

using testing::ModuleHarness;
using testing::rejected;
using testing::resolved;

// Each row ends in a rejection whose whole text is compared, so the wording a page sees is fixed
// here as well as the fact of refusal.
TEST(CoreModuleArgs, WrongMissingOrHugeArgumentsAreRefusedWithTheirName) {
  struct Case {
    std::string key;
    Payload args;
    std::string error;
  };
  // The tail of the error for a badly formed event name. The empty name gets it too, so an event
  // name needs at least one character.
  const std::string event_chars = ": use letters, digits, `-`, `/`, `:` and `_`";
  // A body that is no object, such as an array or raw bytes, has no named member and so reads as
  // missing. For `rid` the kind of value picks the error: the integers -1, 0 and the largest
  // 64-bit one are out of range, the floating-point 1e300 and 1.5 are no integer in range, and the
  // string "1" is not converted. A handler of 9007199254740992 is 2^53, one more than JavaScript's
  // largest safe integer, and is already refused.
  const Case cases[] = {
      {"plugin:path|join", Json::object(), "invalid args `paths` for command `join`: missing"},
      {"plugin:path|join", Json::array(), "invalid args `paths` for command `join`: missing"},
      {"plugin:path|join", Bytes{1, 2}, "invalid args `paths` for command `join`: missing"},
      {"plugin:path|join", Json{{"paths", "a"}},
       "invalid args `paths` for command `join`: expected an array of strings"},
      {"plugin:path|resolve", Json{{"paths", {"a", 1}}},
       "invalid args `paths` for command `resolve`: expected an array of strings"},
      {"plugin:path|normalize", Json{{"path", 5}},
       "invalid args `path` for command `normalize`: expected a string"},
      {"plugin:path|basename", Json{{"path", "a"}, {"ext", 3}},
       "invalid args `ext` for command `basename`: expected a string"},
      {"plugin:path|resolve_directory", Json{{"directory", "cache"}, {"path", "a/../../x"}},
       "invalid args `path` for command `resolve_directory`: a relative path without `..`"},
      {"plugin:path|resolve_directory", Json{{"directory", "cache"}, {"path", "/etc/passwd"}},
       "invalid args `path` for command `resolve_directory`: a relative path without `..`"},
      {"plugin:path|resolve_directory", Json{{"directory", "bogus"}}, "unknown directory `bogus`"},
      {"plugin:resources|close", Json::object(), "invalid args `rid` for command `close`: missing"},
      {"plugin:resources|close", Json{{"rid", -1}},
       "invalid args `rid` for command `close`: out of range"},
      {"plugin:resources|close", Json{{"rid", 0}},
       "invalid args `rid` for command `close`: out of range"},
      {"plugin:resources|close", Json{{"rid", std::numeric_limits<std::uint64_t>::max()}},
       "invalid args `rid` for command `close`: out of range"},
      {"plugin:resources|close", Json{{"rid", 1e300}},
       "invalid args `rid` for command `close`: expected an integer in range"},
      {"plugin:resources|close", Json{{"rid", 1.5}},
       "invalid args `rid` for command `close`: expected an integer in range"},
      {"plugin:resources|close", Json{{"rid", "1"}},
       "invalid args `rid` for command `close`: expected an integer"},
      {"plugin:event|listen", Json{{"event", "a b"}, {"handler", 1}},
       "invalid args `event` for command `listen`" + event_chars},
      {"plugin:event|listen", Json{{"event", ""}, {"handler", 1}},
       "invalid args `event` for command `listen`" + event_chars},
      {"plugin:event|listen", Json{{"event", "x"}},
       "invalid args `handler` for command `listen`: missing"},
      {"plugin:event|listen", Json{{"event", "x"}, {"handler", -3}},
       "invalid args `handler` for command `listen`: out of range"},
      {"plugin:event|listen", Json{{"event", "x"}, {"handler", 9007199254740992}},
       "invalid args `handler` for command `listen`: out of range"},
      {"plugin:event|listen", Json{{"event", "x"}, {"target", 5}, {"handler", 1}},
       "invalid args `target` for command `listen`: expected a string"},
      {"plugin:event|emit", Json{{"event", {{"nested", true}}}},
       "invalid args `event` for command `emit`: expected a string"},
      {"plugin:event|emit_to", Json{{"event", "x"}},
       "invalid args `target` for command `emit_to`: missing"},
      {"plugin:event|unlisten", Json{{"event", "x"}, {"id", true}},
       "invalid args `id` for command `unlisten`: expected an integer"},
      {"plugin:app|register_listener", Json{{"event", 7}, {"handler", 1}},
       "invalid args `event` for command `register_listener`: expected a string"},
      {"plugin:menu|new", Json::object(), "invalid args `kind` for command `new`: missing"},
      {"plugin:tray|set_icon", Json{{"rid", -1}},
       "invalid args `rid` for command `set_icon`: out of range"},
      {"plugin:menu|no_such", Json::object(), "Command plugin:menu|no_such not found"},
      {"plugin:path|no_such", Json::object(), "Command plugin:path|no_such not found"},
  };
  // One harness serves all rows, so a refused call must leave nothing behind that changes the
  // answer to a later row.
  ModuleHarness run;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(run.call("main", c.key, c.args), rejected(c.error));
  }
}

TEST(CoreModuleArgs, ListeningNeedsAWindowThatStillExists) {
  ModuleHarness run;
  // The arguments are valid and the window label is empty, so the refusal comes from looking up
  // the window and not from the arguments.
  EXPECT_EQ(run.call("", "plugin:event|listen", Json{{"event", "x"}, {"handler", 1}}),
            rejected("window not found"));
}

TEST(CoreModuleArgs, EveryCommandOfThePortableModulesIsTheirs) {
  ModuleHarness run;
  // Counts the rows per module. Reading a module without rows gives 0, so the totals below fail if
  // menu or tray drops out of the table.
  std::map<std::string, int> answered;
  for (const CommandSpec& row : command_table()) {
    const std::string key = row.key();
    SCOPED_TRACE(key);
    // Only these six modules are held to the rule; another portable module stays unchecked until
    // it is added here.
    const bool portable = row.module == "app" || row.module == "event" || row.module == "path" ||
                          row.module == "resources" || row.module == "menu" || row.module == "tray";
    if (!portable) continue;
    // An empty object is enough: a refusal for a missing argument still shows that the module got
    // the command.
    const auto answer = run.call("main", key, Json::object());
    EXPECT_NE(answer, rejected(command_not_found(key)));
    EXPECT_EQ(answer.json.find("not available yet"), std::string::npos) << answer;
    ++answered[std::string(row.module)];
  }
  // The loop would also pass with rows missing from the table, so these totals are pinned. Adding
  // or removing a menu or tray command means changing them here.
  EXPECT_EQ(answered["menu"], 22);
  EXPECT_EQ(answered["tray"], 11);
}

TEST(CoreModuleArgs, AFolderWithAPathInsideIt) {
  ModuleHarness run;
  run.platform().folders[Folder::cache] = "/var/cache-of-test";
  // `app_cache` is the cache folder plus the application's identifier, and the path is joined to
  // it with its `.` step dropped: /var/cache-of-test, then org.example.demoapp, then thumbs/a.png.
  EXPECT_EQ(run.call("main", "plugin:path|resolve_directory",
                     Json{{"directory", "app_cache"}, {"path", "thumbs/./a.png"}}),
            resolved("/var/cache-of-test/org.example.demoapp/thumbs/a.png"));
  // `path` may be left out, and the plain `cache` folder comes back without the identifier.
  EXPECT_EQ(run.call("main", "plugin:path|resolve_directory", Json{{"directory", "cache"}}),
            resolved("/var/cache-of-test"));
}

}  // namespace
}  // namespace shell
