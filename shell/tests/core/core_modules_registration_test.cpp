// Every application gets the core modules, ahead of its own plug-ins, and native code reaches
// the pages' event listeners through them.

#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "fake_backend.h"
#include "shell/app.h"

namespace shell {
namespace {

using testing::FakeBackend;
using testing::FakeBackendLog;

// Builds and runs an application with one window, "main", whose local pages hold core:default. If
// the build fails, app stays empty and no window may exist, so each test asserts run.app before it
// uses the helpers, which read the log's first window.
struct AppRun {
  // Shared with the backend, which the application takes over, so the test can still read the
  // windows and their scripts from here.
  std::shared_ptr<FakeBackendLog> log = std::make_shared<FakeBackendLog>();
  std::optional<Application> app;
  std::vector<std::string> answers;

  explicit AppRun(Builder builder = {}) {
    Context context;
    context.identity = {"demoapp", "1.0.0", "org.example.demoapp"};
    WindowSettings main;
    main.label = "main";
    main.content_url = "index.html";
    context.windows = {main};
    context.local_scheme = "demoapp";
    Capability local;
    local.windows = {"main"};
    local.local = true;
    local.permissions = {"core:default"};
    auto rules = AccessRules::resolve({local});
    EXPECT_TRUE(rules) << rules.error().text;
    if (rules) context.access_rules = std::move(rules).value();
    auto built = std::move(builder).build(std::move(context), std::make_unique<FakeBackend>(log));
    EXPECT_TRUE(built) << built.error().text;
    // An EXPECT only records the failure and goes on, so the constructor has to leave here before
    // it takes the value of a failed build.
    if (!built) return;
    app.emplace(std::move(built).value());
    app->run_loop();
    window().commit();
  }

  testing::FakeWindow& window() { return *log->windows.at(0).window; }
  WindowWiring& wiring() { return log->windows.at(0).wiring; }
  WindowDelegate& delegate() { return log->windows.at(0).delegate; }

  // Sends a call as the local page's page API does; its answer as the page's promise settles.
  std::string call(std::string name, Json args) {
    // Stays as it is when the call gets no reply, so the comparison in the test fails with a
    // visible reason.
    std::string answer = "<none>";
    delegate().on_message(
        PageMessage{std::move(name), args.dump(), "demoapp://localhost/index.html",
                    [&](bool ok, std::string json) {
                      // The reply is JSON text. Parsing it first nests it as a value; otherwise it
                      // would appear as a quoted string inside the answer.
                      answer = Json{{"ok", ok}, {"value", Json::parse(json)}}.dump();
                    }});
    // A reply may come from posted work, so that work runs now, while the local answer that the
    // callback writes to still exists.
    log->platform.run_posted_work();
    return answer;
  }
};

// The plug-in takes the core module's name and would answer every call. Getting "1.0.0", the
// version from the context's identity, shows that the core module was asked first.
TEST(CoreModulesRegistration, AGrantedCallReachesTheCoreModuleBeforeAnApplicationPlugin) {
  Builder builder;
  Plugin impostor;
  impostor.name = "app";
  impostor.handle = [](Invocation& call, std::string_view) {
    call.reply.resolve("the application's own");
    return true;
  };
  builder.plugin(std::move(impostor));
  AppRun run(std::move(builder));
  ASSERT_TRUE(run.app);
  EXPECT_EQ(run.call("plugin:app|version", Json::object()), R"({"ok":true,"value":"1.0.0"})");
  EXPECT_EQ(run.call("plugin:path|join", Json{{"paths", {"a", "b"}}}),
            R"({"ok":true,"value":"a/b"})");
  EXPECT_EQ(run.call("plugin:menu|new", Json{{"kind", "Menu"}, {"options", {{"id", "m"}}}}),
            R"({"ok":true,"value":[1,"m"]})");
}

// The listen call answers with the listener's id, 1, and the delivery has to carry that id
// together with the page's handler number, 3. Nobody listens to "other-event", so two emits leave
// one script.
TEST(CoreModulesRegistration, NativeEmitReachesTheListenerUntilItsDocumentIsReplaced) {
  AppRun run;
  ASSERT_TRUE(run.app);
  EXPECT_EQ(run.call("plugin:event|listen", Json{{"event", "saved"}, {"handler", 3}}),
            R"({"ok":true,"value":1})");
  run.app->emit("saved", Json{{"x", 1}});
  run.app->emit("other-event", Json{{"x", 2}});
  ASSERT_EQ(run.window().scripts().size(), 1u);
  // The delivery calls the registry that this run's page API script set up.
  const std::string& page_api = run.wiring().page_api;
  std::smatch name;
  ASSERT_TRUE(std::regex_search(run.window().scripts()[0], name,
                                std::regex(R"(window\[("__shell_events_[0-9a-f]{32}")\])")));
  // The captured name includes its quotes, so this finds the very string literal that the page API
  // script defines on the window.
  EXPECT_NE(page_api.find("defineProperty(window, " + name[1].str()), std::string::npos);
  EXPECT_NE(run.window().scripts()[0].find(R"((3, {"event":"saved","id":1,"payload":{"x":1}}))"),
            std::string::npos)
      << run.window().scripts()[0];

  run.delegate().on_document("demoapp://localhost/index.html");  // a reload
  run.app->emit("saved", Json{{"x", 3}});
  // The scripts already run stay in the list, so a count still at one means that the second
  // "saved" was not delivered to the new document.
  EXPECT_EQ(run.window().scripts().size(), 1u);
}

}  // namespace
}  // namespace shell
