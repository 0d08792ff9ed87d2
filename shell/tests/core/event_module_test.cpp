// The event module on fake windows: which window's page hears which event, and what is left of a
// listener once its document or its window is gone.

#include <gtest/gtest.h>

#include <regex>

#include "module_harness.h"

namespace shell {
namespace {

using testing::ModuleHarness;

// The deliveries a window's page got, as "handler event payload".
std::vector<std::string> deliveries(const testing::FakeWindow& window,
                                    const std::string& callbacks) {
  std::vector<std::string> out;
  const std::regex call(R"(^\(window\[\"([^"]+)\"\] \|\| \(\(\) => \{\}\)\)\((\d+), (.*)\);$)");
  for (const std::string& script : window.scripts()) {
    std::smatch m;
    if (!std::regex_match(script, m, call)) {
      out.push_back("unexpected script: " + script);
      continue;
    }
    EXPECT_EQ(m[1], callbacks);
    const Json message = Json::parse(m[3].str());
    out.push_back(m[2].str() + " " + message["event"].get<std::string>() + " " +
                  message["payload"].dump());
  }
  return out;
}

std::int64_t listen(ModuleHarness& run, const std::string& window, const std::string& event,
                    int handler, std::optional<std::string> target = std::nullopt) {
  Json args{{"event", event}, {"handler", handler}};
  if (target) args["target"] = *target;
  auto answer = run.call(window, "plugin:event|listen", args);
  EXPECT_TRUE(answer.ok) << answer;
  return answer.ok ? Json::parse(answer.json).get<std::int64_t>() : -1;
}

TEST(EventModule, EmitReachesEveryListenerAndEmitToOnlyItsTarget) {
  ModuleHarness run({"main", "other", "third"});
  listen(run, "main", "saved", 1);
  listen(run, "other", "saved", 2);
  listen(run, "other", "closed", 3);         // another event
  listen(run, "third", "saved", 4, "main");  // follows main's events from elsewhere
  listen(run, "main", "saved", 5, "other");  // main's page asked for other's only

  EXPECT_EQ(
      run.call("other", "plugin:event|emit", Json{{"event", "saved"}, {"payload", {{"n", 1}}}}),
      testing::resolved(nullptr));
  EXPECT_EQ(run.call("main", "plugin:event|emit_to",
                     Json{{"target", "main"}, {"event", "saved"}, {"payload", "to main"}}),
            testing::resolved(nullptr));
  run.modules().emit("saved", "native to other", std::string("other"));

  const auto& callbacks = run.modules().callbacks_name();
  EXPECT_EQ(deliveries(*run.find("main"), callbacks),
            (std::vector<std::string>{R"(1 saved {"n":1})", R"(5 saved {"n":1})",
                                      R"(1 saved "to main")", R"(5 saved "native to other")"}));
  EXPECT_EQ(deliveries(*run.find("other"), callbacks),
            (std::vector<std::string>{R"(2 saved {"n":1})", R"(2 saved "native to other")"}));
  EXPECT_EQ(deliveries(*run.find("third"), callbacks),
            (std::vector<std::string>{R"(4 saved {"n":1})", R"(4 saved "to main")"}));
}

TEST(EventModule, UnlistenRemovesOnlyTheCallersOwnListener) {
  ModuleHarness run;
  const auto mine = listen(run, "main", "tick", 7);
  const auto theirs = listen(run, "other", "tick", 8);
  EXPECT_NE(mine, theirs);

  // Another window's page cannot remove main's listener by guessing its id.
  EXPECT_TRUE(run.call("other", "plugin:event|unlisten", Json{{"event", "tick"}, {"id", mine}}).ok);
  // Nor does the right id under another event name.
  EXPECT_TRUE(
      run.call("other", "plugin:event|unlisten", Json{{"event", "tock"}, {"id", theirs}}).ok);
  run.modules().emit("tick", 1, std::nullopt);
  EXPECT_EQ(run.find("main")->scripts().size(), 1u);
  EXPECT_EQ(run.find("other")->scripts().size(), 1u);

  EXPECT_TRUE(run.call("main", "plugin:event|unlisten", Json{{"event", "tick"}, {"id", mine}}).ok);
  run.modules().emit("tick", 2, std::nullopt);
  EXPECT_EQ(run.find("main")->scripts().size(), 1u);
  EXPECT_EQ(run.find("other")->scripts().size(), 2u);
}

TEST(EventModule, ANewDocumentOrAClosedWindowTakesItsListenersAlong) {
  ModuleHarness run;
  listen(run, "main", "tick", 1);
  listen(run, "other", "tick", 1);
  // After a reload, handler 1 is some other callback of the new document: it must not fire.
  run.modules().document_replaced("main");
  run.close("other");
  run.modules().emit("tick", nullptr, std::nullopt);
  EXPECT_TRUE(run.find("main")->scripts().empty());

  listen(run, "main", "tick", 1);
  run.modules().emit("tick", nullptr, std::nullopt);
  EXPECT_EQ(run.find("main")->scripts().size(), 1u);
}

TEST(EventModule, PayloadsStayDataInTheDeliveredScript) {
  ModuleHarness run;
  listen(run, "main", "note", 1);
  // A string that would end the literal and run code if it were pasted in as it is, and bytes
  // that are not UTF-8 from careless native code.
  const std::string hostile = "\"); alert(1); (\"\u2028</script>";
  run.modules().emit("note", hostile, std::nullopt);
  run.modules().emit("note", std::string("\xff\xfe"), std::nullopt);
  const auto& scripts = run.find("main")->scripts();
  ASSERT_EQ(scripts.size(), 2u);
  EXPECT_EQ(scripts[0].find("alert(1); (\""), std::string::npos) << scripts[0];
  const auto got = deliveries(*run.find("main"), run.modules().callbacks_name());
  EXPECT_EQ(got[0], "1 note " + Json(hostile).dump());
  EXPECT_EQ(scripts[1].find('\xff'), std::string::npos);
}

}  // namespace
}  // namespace shell
