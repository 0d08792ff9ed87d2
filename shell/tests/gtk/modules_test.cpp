// The GTK window's reports (state, geometry, screen, decoded pictures) through the window, webview
// and image modules on a real web view in a real window, and the page API's event, window and path
// modules as a page uses them. The access rules are not part of this: the calls reach the modules
// straight, as the router hands over a call that the rules allowed.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "gtk_test.h"
#include "modules/core_modules.h"
#include "page_call.h"
#include "plugin_page_scripts.h"
#include "reply_log.h"
#include "shell/seam/backend.h"
#include "shell/seam/test_probe.h"
#include "test_delegate.h"

namespace shell::testing {
// A const at namespace scope is private to its file unless declared extern, so this names the one
// table shared by the tests.
extern const AssetTable gtk_test_pages;
}

namespace shell {
namespace {

using testing::Answer;
using testing::rejected;
using testing::resolved;

// A 2x1 PNG: one red pixel, one blue.
const Bytes kPng = {137, 80,  78,  71, 13,  10, 26, 10,  0,  0,   0,   13,  73,  72,  68,
                    82,  0,   0,   0,  2,   0,  0,  0,   1,  8,   6,   0,   0,   0,   244,
                    34,  127, 138, 0,  0,   0,  14, 73,  68, 65,  84,  120, 156, 99,  248,
                    207, 192, 0,   66, 255, 1,  15, 249, 3,  253, 133, 17,  153, 118, 0,
                    0,   0,   0,   73, 69,  78, 68, 174, 66, 96,  130};

// Drives the modules in two ways: `call` asks a command directly from C++, while `in_page` runs
// script whose API calls come back through the delegate. Both end in `dispatch`, and both need the
// window that `run` opens, so they belong inside its body.
class ModulesOnARealView : public testing::GtkTest {
 protected:
  void SetUp() override {
    GtkTest::SetUp();
    // A failed ASSERT in the base returns from the base's SetUp only, so without this check the
    // set-up would go on with no display.
    if (HasFatalFailure()) return;
    context_.identity = {"demoapp", "1.0.0", "org.example.ShellModulesTest"};
    context_.assets = testing::gtk_test_pages;
    context_.local_scheme = "demoapp";
    settings_.label = "main";
    settings_.title = "Modules under test";
    settings_.content_url = "index.html";
    settings_.width = 420;
    settings_.height = 260;
    // The modules get a function rather than a list because no window is open yet: each call
    // copies `windows_` as it stands then.
    modules_ = std::make_unique<CoreModules>(
        context_, backend_->platform(),
        [this] { return std::vector<Window>(windows_.begin(), windows_.end()); },
        backend_->desktop());
    plugins_ = modules_->plugins();
  }
  // Calls a plug-in command as a page of window main on `origin` would, after the rules.
  Answer call(std::string key, Json args = Json::object(), std::string origin = "local") {
    // The log is shared with the invocation and read as soon as `dispatch` returns, so only
    // commands that answer at once can be tested this way. One that answers later shows up as "<no
    // answer>".
    auto log = std::make_shared<testing::ReplyLog>();
    Invocation invocation =
        testing::invocation(std::move(key), std::move(args), log, Window(windows_.at(0)));
    invocation.origin = std::move(origin);
    dispatch(invocation);
    return log->answers.empty() ? Answer{false, "<no answer>"} : log->answers.front();
  }

  // Does the router's part of finding the handler: "plugin:window|title" goes to the plug-in named
  // window with the command title. An unknown plug-in and a command its plug-in does not handle
  // get the same rejection, so the caller gets an answer in either case.
  void dispatch(Invocation& call) {
    // The test page's own calls are application commands, which this test has none of.
    const auto key = parse_plugin_key(call.name);
    if (!key) {
      call.reply.reject(command_not_found(call.name));
      return;
    }
    const std::string module(key->module);
    const std::string command(key->command);
    auto plugin = std::ranges::find(plugins_, module, &Plugin::name);
    if (plugin == plugins_.end() || !plugin->handle(call, command)) {
      call.reply.reject(command_not_found(call.name));
    }
  }

  // Opens window main with the page API, waits for its page to load, runs `body` and ends the
  // loop when `body` calls done.
  void run(std::function<void(std::function<void()> done)> body) {
    // The body must run once, even if the page says hello again after a reload.
    bool started = false;
    PlatformSetup setup{
        .context = context_,
        .serve_local =
            [this](std::string_view path) { return resolve_local_request(context_.assets, path); },
        .quit_requested = [] {},
    };
    ASSERT_TRUE(backend_->prepare(setup));
    // This holds `run` until the loop ends, which is why the callbacks can keep references to
    // `body` and `started`.
    backend_->run(LoopEvents{
        .ready =
            [&] {
              WindowWiring wiring;
              wiring.content_url = "demoapp://localhost/index.html";
              // As the shell installs them: the page API, then the seal that freezes it.
              wiring.page_api = page_api_script("demoapp", modules_->callbacks_name());
              wiring.page_scripts = plugin_page_scripts({}, "demoapp");
              delegate_.message = [this, &body, &started](PageMessage message) {
                auto parsed = parse_page_call(message.name, message.args);
                if (!parsed) return;
                // The test page's first call comes from its load handler: the page is there.
                if (parsed->name == "hello" && !started) {
                  started = true;
                  // Posted, so that the body starts from the loop after this hello has been
                  // dispatched and answered, not in the middle of the message handler.
                  backend_->platform().post([this, &body] { body([this] { backend_->quit(); }); });
                }
                Invocation call{parsed->name,     parsed->args, Window(windows_.at(0)), "local",
                                message.page_uri, nullptr,      Reply(message.answer)};
                // The page's hello comes here too and is rejected as an application command; it
                // serves only as the sign that the page has loaded.
                dispatch(call);
              };
              delegate_.document = [this] { modules_->document_replaced("main"); };
              auto window = backend_->open_window(settings_, std::move(wiring), delegate_);
              ASSERT_TRUE(window);
              windows_.push_back(window.value());
            },
        .reopen = [](std::vector<std::string>) {},
    });
  }

  // The page's answer to an async function body, in JSON.
  void in_page(std::string body, std::function<void(Json)> then) {
    // The answer comes later, from the loop, after this function has returned. That is why `then`
    // is copied into the callback, and why callers end the loop from inside it.
    auto probe = test_probe(Window(windows_.at(0)));
    ASSERT_TRUE(probe);
    probe->evaluate_for_result(std::move(body), [then](bool ok, std::string json) {
      // A script error becomes a string and malformed JSON a discarded value, with no exception.
      // Neither is an array or object, so the tests' type checks catch both and print what came.
      then(ok ? Json::parse(json, nullptr, false) : Json("page error: " + json));
    });
  }

  Context context_;
  WindowSettings settings_;
  // Made once the base class is constructed, so DISPLAY already names the private server by then.
  std::unique_ptr<Backend> backend_ = make_backend();
  testing::TestDelegate delegate_;  // outlives the window
  // Window main is at index 0. Declared after the backend and the delegate, the windows are
  // released before either of them.
  std::vector<std::shared_ptr<WindowBackend>> windows_;
  // Uses the backend's platform and desktop and reads `windows_`, so it is declared after them and
  // destroyed first.
  std::unique_ptr<CoreModules> modules_;
  std::vector<Plugin> plugins_;
};

TEST_F(ModulesOnARealView, WindowQueriesAnswerWhatTheViewAndTheWindowShow) {
  // A window of a fixed size that its settings call maximizable says both.
  settings_.resizable = false;
  Json page;
  std::vector<std::pair<std::string, Answer>> answers;
  // The body only collects answers, and the checks wait until the loop is over: an ASSERT that
  // failed in here would leave the lambda before `done` and the loop would keep running.
  run([&](std::function<void()> done) {
    for (const char* command :
         {"inner_size", "title", "is_visible", "scale_factor", "is_minimized", "get_all_windows",
          "is_resizable", "is_maximizable", "is_closable", "is_decorated"}) {
      answers.emplace_back(command, call(std::string("plugin:window|") + command));
    }
    // The commands above name no window and are answered for the calling one; a label picks
    // another, and one that matches no window is an error.
    answers.emplace_back("other label",
                         call("plugin:window|inner_size", Json{{"label", "no-such-window"}}));
    answers.emplace_back("view size", call("plugin:webview|webview_size", {{"label", "main"}}));
    answers.emplace_back("view position",
                         call("plugin:webview|webview_position", {{"label", "main"}}));
    // `done` is copied because the body has returned by the time the page answers. `page` is a
    // local of the test and outlives the loop, so a reference will do.
    in_page("return [innerWidth, innerHeight, devicePixelRatio];", [&, done](Json value) {
      page = std::move(value);
      done();
    });
  });
  ASSERT_TRUE(page.is_array()) << page;
  const double ratio = page[2].get<double>();
  auto answer = [&](const std::string& name) {
    auto it = std::ranges::find(answers, name, &decltype(answers)::value_type::first);
    return it == answers.end() ? Answer{} : it->second;
  };
  // The view fills the window's content: its size is the page's viewport in physical pixels.
  EXPECT_EQ(answer("inner_size"),
            resolved(Json{{"width", static_cast<int>(page[0].get<double>() * ratio)},
                          {"height", static_cast<int>(page[1].get<double>() * ratio)}}));
  EXPECT_EQ(answer("title"), resolved("Modules under test"));
  EXPECT_EQ(answer("is_visible"), resolved(true));
  EXPECT_EQ(answer("scale_factor"), resolved(static_cast<int>(ratio)));
  EXPECT_EQ(answer("is_minimized"), resolved(false));
  EXPECT_EQ(answer("get_all_windows"), resolved(Json::array({"main"})));
  EXPECT_EQ(answer("other label"), rejected("window not found"));
  EXPECT_EQ(answer("is_resizable"), resolved(false));
  EXPECT_EQ(answer("is_maximizable"), resolved(true));
  EXPECT_EQ(answer("is_closable"), resolved(true));
  EXPECT_EQ(answer("is_decorated"), resolved(true));
  // The view is the window's only child, at its top-left corner.
  EXPECT_EQ(answer("view size"), answer("inner_size"));
  EXPECT_EQ(answer("view position"), resolved(Json{{"x", 0}, {"y", 0}}));
}

TEST_F(ModulesOnARealView, TheScreenIsTheVirtualDisplaysOneMonitorWithThePointer) {
  std::vector<Answer> got;
  Json window_position;
  run([&](std::function<void()> done) {
    for (const char* command : {"available_monitors", "current_monitor", "primary_monitor"}) {
      got.push_back(call(std::string("plugin:window|") + command));
    }
    // On a screen of 1280 by 800 the last pixel is (1279, 799). One step past the right edge, x =
    // 1280, is on no monitor and gives null.
    got.push_back(call("plugin:window|monitor_from_point", {{"x", 1279}, {"y", 799}}));
    got.push_back(call("plugin:window|monitor_from_point", {{"x", 1280}, {"y", 0}}));
    got.push_back(call("plugin:window|cursor_position"));
    done();
  });
  ASSERT_EQ(got.size(), 6u);
  ASSERT_TRUE(got[0].ok) << got[0];
  const Json monitors = Json::parse(got[0].json);
  ASSERT_EQ(monitors.size(), 1u) << monitors;
  const Json& screen = monitors[0];
  EXPECT_EQ(screen["position"], (Json{{"x", 0}, {"y", 0}}));
  EXPECT_EQ(screen["size"], (Json{{"width", 1280}, {"height", 800}}));
  EXPECT_EQ(screen["scaleFactor"], 1);
  EXPECT_EQ(screen["workArea"]["size"], screen["size"]);  // no panel takes any of it
  // The first command answers with a list, the others with a single monitor, so its only element
  // is compared with each of them.
  EXPECT_EQ(got[1], resolved(screen));
  EXPECT_EQ(got[2], resolved(screen));
  EXPECT_EQ(got[3], resolved(screen));
  EXPECT_EQ(got[4], resolved(nullptr));
  ASSERT_TRUE(got[5].ok) << got[5];
  const Json pointer = Json::parse(got[5].json);
  // The test never places the pointer, so only its being on the screen can be checked.
  EXPECT_GE(pointer["x"].get<int>(), 0);
  EXPECT_LT(pointer["x"].get<int>(), 1280);
  EXPECT_GE(pointer["y"].get<int>(), 0);
  EXPECT_LT(pointer["y"].get<int>(), 800);
}

TEST_F(ModulesOnARealView, PicturesAreDecodedFromBytesAndFromFiles) {
  const std::filesystem::path png_file = home() / "two.png";
  // The stream is a temporary, closed at the end of this statement, so the file is complete before
  // the module reads it.
  std::ofstream(png_file, std::ios::binary)
      .write(reinterpret_cast<const char*>(kPng.data()), static_cast<std::streamsize>(kPng.size()));
  // Four bytes a pixel, in the order red, green, blue, alpha, from left to right.
  const Json red_and_blue = {255, 0, 0, 255, 0, 0, 255, 255};
  std::vector<Answer> got;
  run([&](std::function<void()> done) {
    const Answer decoded = call("plugin:image|from_bytes", Json{{"bytes", kPng}});
    // If decoding failed, the body goes on with rid 0 and still reaches `done`, leaving the
    // verdict to the checks after the loop.
    const Json rid = decoded.ok ? Json::parse(decoded.json) : Json(0);
    got.push_back(call("plugin:image|size", Json{{"rid", rid}}));
    got.push_back(call("plugin:image|rgba", Json{{"rid", rid}}));
    const Answer read = call("plugin:image|from_path", Json{{"path", png_file.string()}});
    got.push_back(
        call("plugin:image|rgba", Json{{"rid", read.ok ? Json::parse(read.json) : Json(0)}}));
    got.push_back(call("plugin:image|from_bytes", Json{{"bytes", {1, 2, 3}}}));
    got.push_back(call("plugin:image|from_path", Json{{"path", (home() / "none.png").string()}}));
    done();
  });
  ASSERT_EQ(got.size(), 5u);
  EXPECT_EQ(got[0], resolved(Json{{"width", 2}, {"height", 1}}));
  EXPECT_EQ(got[1], resolved(red_and_blue));
  EXPECT_EQ(got[2], resolved(red_and_blue));
  // The loader's own reason follows the module's words.
  for (const Answer& unreadable : {got[3], got[4]}) {
    EXPECT_FALSE(unreadable.ok);
    EXPECT_TRUE(unreadable.json.starts_with("\"the image could not be read: ")) << unreadable;
    // The prefix with its two quotes is 31 characters, the length an empty reason would give, so a
    // longer text proves that a reason follows.
    EXPECT_GT(unreadable.json.size(), std::string("\"the image could not be read: \"").size());
  }
}

TEST_F(ModulesOnARealView, APageListensEmitsAndStopsThroughThePageApi) {
  Json report;
  run([&](std::function<void()> done) {
    // The first pause lets both events arrive before the listener stops; the second gives the
    // third event time to show up if stopping had not worked.
    in_page(R"js(
      const api = window.demoapp;
      const heard = [];
      const settle = () => new Promise((r) => setTimeout(r, 150));
      const stop = await api.event.listen("ping", (m) => heard.push(m.payload));
      await api.event.emit("ping", { n: 1 });
      await api.event.emitTo("main", "ping", { n: 2 });
      await settle();
      await stop();
      await api.event.emit("ping", { n: 3 });
      await settle();
      let refused = "";
      try { await api.event.listen("no spaces", () => {}); } catch (e) { refused = e; }
      return {
        heard,
        refused,
        size: await api.window.innerSize(),
        joined: await api.path.join("a", "b", "..", "c"),
        frozen: Object.isFrozen(api) && Object.isFrozen(api.event) && Object.isFrozen(api.window),
        viewport: [innerWidth * devicePixelRatio, innerHeight * devicePixelRatio],
        registryListed: Object.keys(window).some((k) => k.startsWith("__shell_events_")),
      };)js",
            [&, done](Json value) {
              report = std::move(value);
              done();
            });
  });
  ASSERT_TRUE(report.is_object()) << report;
  // The event to everyone and the one addressed to main are heard in order; the one sent after
  // `stop` is not.
  EXPECT_EQ(report["heard"], Json::parse(R"([{"n":1},{"n":2}])"));
  EXPECT_EQ(
      report["refused"],
      "invalid args `event` for command `listen`: use letters, digits, `-`, `/`, `:` and `_`");
  EXPECT_EQ(report["size"]["width"], report["viewport"][0]);
  EXPECT_EQ(report["size"]["height"], report["viewport"][1]);
  EXPECT_EQ(report["joined"], "a/c");
  EXPECT_EQ(report["frozen"], true);
  // Object.keys lists enumerable properties only, so this asks that the registry stay out of a
  // page's listing, not that it be absent.
  EXPECT_EQ(report["registryListed"], false);
}

}  // namespace
}  // namespace shell
