// The page API's wrappers and the plug-ins' page modules call commands by name: each name they
// send is a row of the command table. Every wrapper is called, in the web view's own engine, with
// a `send` that writes the names down; a wrapper that resolves with a function (an event's
// unlisten) has that called too.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "fake_platform.h"
#include "page_call.h"
#include "plugin_page_scripts.h"
#include "script_engine.h"
#include "shell/opener_plugin.h"
#include "shell/plugin_commands.h"
#include "shell/start_bound.h"

namespace shell {
namespace {

constexpr std::string_view kGlobal = "api";

// Calls every function under the page API's global but `invoke`, which names no command, and
// leaves the names `send` saw in `sent`.
constexpr std::string_view kCallEveryWrapper = R"(
(async () => {
  const visit = async (object) => {
    for (const [key, value] of Object.entries(object)) {
      if (key === "invoke") continue;
      if (value !== null && typeof value === "object") {
        await visit(value);
      } else if (typeof value === "function") {
        const answer = await Promise.resolve(value()).catch(() => undefined);
        if (typeof answer === "function") await Promise.resolve(answer()).catch(() => undefined);
      }
    }
  };
  await visit(window.api);
  done = true;
})();
)";

// Each wrapper's name, from the page API and the scripts after it, in the engine.
std::set<std::string> names_sent(const std::vector<std::string>& page_scripts) {
  testing::ScriptEngine engine;
  EXPECT_TRUE(engine.evaluate("var window = globalThis; var sent = []; var done = false;"));
  // Every call resolves with a number, as the event module's listen does.
  auto installed = engine.evaluate("(" + page_api_script(kGlobal, "callbacks") +
                                   ")((name, body, resolve) => { sent.push(name); resolve(1); });");
  EXPECT_TRUE(installed) << installed.error().text;
  for (const auto& script : page_scripts) {
    auto ran = engine.evaluate(script);
    EXPECT_TRUE(ran) << ran.error().text;
  }
  auto walked = engine.evaluate(kCallEveryWrapper);
  EXPECT_TRUE(walked) << walked.error().text;
  EXPECT_EQ(engine.evaluate("String(done)").value(), "true");
  auto sent = Json::parse(engine.evaluate("JSON.stringify(sent)").value());
  return sent.get<std::set<std::string>>();
}

std::set<std::string> table_keys() {
  std::set<std::string> keys;
  for (const CommandSpec& row : command_table()) keys.insert(row.key());
  return keys;
}

TEST(PageScripts, EveryWrapperNamesACommandOfTheTable) {
  // The opener's module, not its link diversion, which needs a document.
  testing::FakePlatform platform;
  const auto opener = opener_plugin(platform, "/nonexistent/opener",
                                    std::make_shared<StartGate>(kOpenerLimits, "openers"));
  ASSERT_FALSE(opener.page_scripts.empty());
  const auto scripts = plugin_page_scripts({opener.page_scripts.front()}, kGlobal);
  const auto sent = names_sent(scripts);
  const auto keys = table_keys();
  std::vector<std::string> unknown;
  std::ranges::set_difference(sent, keys, std::back_inserter(unknown));
  EXPECT_EQ(unknown, std::vector<std::string>{});
  // What the walk must reach, or it proves nothing: one of each module's wrappers.
  for (const char* key :
       {"plugin:event|listen", "plugin:event|unlisten", "plugin:window|close", "plugin:path|join",
        "plugin:app|shell_version", "plugin:opener|reveal_item"}) {
    EXPECT_TRUE(sent.contains(key)) << key;
  }
}

}  // namespace
}  // namespace shell
