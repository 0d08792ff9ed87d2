// The remote application's frame messages, as the table that the host page and the bridge script
// share reads them, and the names the bridge sends: each is one of the application's commands.
// The scripts run in the web view's own engine, as the build made them.

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "commands.h"
#include "script_engine.h"
#include "shell/presence.h"

namespace quillmoor {
namespace {

using shell::Json;

std::string read_file(const char* path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_FALSE(text.str().empty()) << path;
  return text.str();
}

Json evaluate(shell::testing::ScriptEngine& engine, const std::string& script) {
  auto value = engine.evaluate(script);
  EXPECT_TRUE(value) << value.error().text;
  return value ? Json::parse(value.value(), nullptr, false) : Json();
}

std::set<std::string> command_names() {
  std::set<std::string> names;
  for (const AppCommandRow& row : app_command_rows()) names.insert(row.key());
  return names;
}

class FrameMessages : public ::testing::Test {
 protected:
  void SetUp() override {
    auto loaded = engine.evaluate("var messages = " + read_file(QUILLMOOR_FRAME_MESSAGES_JS) + ";");
    ASSERT_TRUE(loaded) << loaded.error().text;
  }
  // What the table makes of a message's data, written as a script's value.
  Json read(const std::string& data) {
    return evaluate(engine, "JSON.stringify(messages.read(" + data + "))");
  }
  shell::testing::ScriptEngine engine;
};

TEST_F(FrameMessages, EachMessageBecomesItsCommandAndNothingElseDoes) {
  const std::string max = std::to_string(shell::kMaxBadgeCount);
  const struct {
    std::string data;
    Json word;
  } cases[] = {
      {R"("close")", {{"command", "close_app"}}},
      {R"("minimize")", {{"command", "minimize_app"}}},
      {R"({type: "openUrl", url: "https://example.com/"})",
       {{"command", "open_url"}, {"args", {{"url", "https://example.com/"}}}}},
      {R"({type: "badge", count: 0})", {{"command", "set_badge"}, {"args", {{"count", 0}}}}},
      {"{type: 'badge', count: " + max + "}",
       {{"command", "set_badge"}, {"args", {{"count", shell::kMaxBadgeCount}}}}},
      {R"({type: "attention"})", {{"command", "request_attention"}}},
      {R"({type: "hello"})", {{"hello", true}}},
      // The native side would refuse these counts: they never become a call.
      {"{type: 'badge', count: " + max + " + 1}", nullptr},
      {R"({type: "badge", count: -1})", nullptr},
      {R"({type: "badge", count: 3.5})", nullptr},
      {R"({type: "badge", count: "4"})", nullptr},
      {R"({type: "badge"})", nullptr},
      // A bare message is a string, any other an object.
      {R"({type: "close"})", nullptr},
      {R"("badge")", nullptr},
      {R"("hello")", nullptr},
      {R"({type: "Badge", count: 5})", nullptr},
      {"null", nullptr},
      {"42", nullptr},
      {R"({type: "toString"})", nullptr},
  };
  for (const auto& c : cases) EXPECT_EQ(read(c.data), c.word) << c.data;
}

TEST_F(FrameMessages, TheHelloAnswerNamesEveryMessage) {
  EXPECT_EQ(evaluate(engine, "JSON.stringify(messages.hello)"),
            (Json{{"type", "quillmoor"},
                  {"version", 1},
                  {"messages", {"close", "minimize", "openUrl", "badge", "attention", "hello"}}}));
}

TEST_F(FrameMessages, EveryCommandTheyBecomeIsAnApplicationCommand) {
  const auto commands = evaluate(engine, "JSON.stringify(messages.commands)");
  ASSERT_EQ(commands.size(), 5u);
  const auto names = command_names();
  for (const auto& command : commands) EXPECT_TRUE(names.contains(command)) << command;
}

// The bridge's four functions for the host page's scripts, and its message listener, with a page
// API that writes down what it is asked.
TEST(Bridge, EveryNameItSendsIsAnApplicationCommand) {
  shell::testing::ScriptEngine engine;
  ASSERT_TRUE(engine.evaluate(R"(
      var window = globalThis;
      var sent = [];
      var listeners = {};
      window.addEventListener = (type, listener) => { listeners[type] = listener; };
      var document = { addEventListener: window.addEventListener };
      window.quillmoor = { invoke: (name) => { sent.push(name); return Promise.resolve(null); } };
  )"));
  auto bridge = engine.evaluate(read_file(QUILLMOOR_BRIDGE_JS));
  ASSERT_TRUE(bridge) << bridge.error().text;
  const auto origin = evaluate(engine, R"(JSON.stringify(")" QUILLMOOR_BRIDGE_ORIGIN R"("))");
  const auto sent = evaluate(engine, R"(
      closeApp(); minimizeApp(); startDrag(); openUrl("https://example.com/");
      listeners.mousedown({ clientY: 1 });
      for (const data of ["close", "minimize", { type: "openUrl", url: "x" },
                          { type: "badge", count: 1 }, { type: "attention" }]) {
        listeners.message({ origin: )" + origin.dump() +
                                         R"(, source: {}, data });
      }
      JSON.stringify(sent))");
  EXPECT_EQ(sent,
            (Json{"close_app", "minimize_app", "start_drag", "open_url", "start_drag", "close_app",
                  "minimize_app", "open_url", "set_badge", "request_attention"}));
  const auto names = command_names();
  for (const auto& name : sent) EXPECT_TRUE(names.contains(name)) << name;
}

}  // namespace
}  // namespace quillmoor
