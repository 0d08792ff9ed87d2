// The start-up order and the way a page message becomes a call, on a backend without a platform.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "fake_backend.h"
#include "fixture_pages.h"
#include "shell/app.h"

namespace shell {
namespace {

using testing::FakeBackend;
using testing::FakeBackendLog;

WindowSettings window(std::string label, bool at_start = true) {
  WindowSettings settings;
  settings.label = std::move(label);
  settings.create_at_start = at_start;
  settings.content_url = "index.html";
  return settings;
}

Context context_with(std::vector<WindowSettings> windows) {
  Context context;
  context.identity = {"demoapp", "1.0.0", "org.example.demoapp"};
  context.windows = std::move(windows);
  context.local_scheme = "demoapp";
  return context;
}

// An answer as one line, as the page's promise would settle.
std::string settled(bool ok, const std::string& json) {
  // Parsing the answer nests it as a value rather than as a quoted string, so ok with the text 1
  // becomes {"ok":true,"value":1}.
  return Json{{"ok", ok}, {"value", Json::parse(json)}}.dump();
}

// The log is shared with the backend, so a test can still read it and run its posted work after
// the application has been destroyed. The command handler keeps a pointer to the harness, so a
// harness has to stay in place and outlive the application built from it; the tests declare it
// first for that reason.
struct Harness {
  std::shared_ptr<FakeBackendLog> log = std::make_shared<FakeBackendLog>();
  std::vector<std::string> calls;  // "<name> from <origin> in <window>"

  // Installs a handler that records each call and answers it with an echo of its name; returning
  // true marks the call as handled. Building consumes the builder, so plug-ins, setup steps and
  // other hooks have to be on it before it is passed in.
  Expected<Application> build(Context context, Builder builder = {}) {
    builder.command_handler([this](Invocation& call) {
      calls.push_back(call.name + " from " + call.origin + " in " + call.window.label());
      call.reply.resolve(Json{{"echo", call.name}});
      return true;
    });
    return std::move(builder).build(std::move(context), std::make_unique<FakeBackend>(log));
  }
};

// The plug-in and the setup step both write what they can see into the same event list as the
// backend, so one comparison of that list proves the order across all three.
TEST(Application, CreatesTheConfiguredWindowsThenPluginsThenTheSetupStep) {
  Harness run;
  Builder builder;
  Plugin plugin;
  plugin.name = "probe";
  plugin.on_ready = [&](Application& app) {
    run.log->events.push_back(app.window("main") ? "plugin sees main" : "plugin sees nothing");
  };
  builder.plugin(plugin);
  int setups = 0;
  builder.setup([&](Application& app) -> Expected<Ok> {
    ++setups;
    run.log->events.push_back(app.window("main") ? "setup sees main" : "setup sees nothing");
    // A window that is configured but not created at start cannot be looked up, even from the
    // setup step that runs after the others have opened.
    EXPECT_FALSE(app.window("later"));
    return Ok{};
  });
  auto app =
      run.build(context_with({window("main"), window("later", /*at_start=*/false), window("side")}),
                std::move(builder));
  ASSERT_TRUE(app);
  // Building already prepares the platform, but windows, plug-ins and the setup step wait for
  // run_loop.
  EXPECT_EQ(run.log->events, std::vector<std::string>{"prepare"}) << "no window before the loop";

  app.value().run_loop();
  // Windows open in the order they are configured, with "later" passed over, and both are open
  // before the plug-in hook runs.
  EXPECT_EQ(run.log->events, (std::vector<std::string>{"prepare", "run", "open main", "open side",
                                                       "plugin sees main", "setup sees main"}));
  EXPECT_EQ(setups, 1);
}

TEST(Application, WiresEachWindowWithItsContentUrlAndThePageScriptsInOrder) {
  Harness run;
  Builder builder;
  builder.plugin(
      Plugin{.name = "a", .page_scripts = {"/* a1 */", "/* a2 */"}, .handle = {}, .on_ready = {}});
  // The placeholder @GLOBAL@ stands for the page API's name, which a plug-in's script cannot know
  // in advance; it is replaced when the window is wired.
  builder.plugin(Plugin{
      .name = "b", .page_scripts = {R"(window["@GLOBAL@"].b = 1;)"}, .handle = {}, .on_ready = {}});
  auto context = context_with({window("main")});
  context.windows.push_back(window("remote"));
  // An address that is already absolute has to reach the wiring unchanged, while the relative one
  // of "main" gets the local scheme and host.
  context.windows.back().content_url = "https://example.org/start";
  auto app = run.build(std::move(context), std::move(builder));
  ASSERT_TRUE(app);
  app.value().run_loop();

  ASSERT_EQ(run.log->windows.size(), 2u);
  const WindowWiring& main = run.log->windows[0].wiring;
  EXPECT_EQ(main.content_url, "demoapp://localhost/index.html");
  EXPECT_EQ(run.log->windows[1].wiring.content_url, "https://example.org/start");
  EXPECT_NE(main.page_api.find(R"("demoapp")"), std::string::npos);
  // Two scripts from "a", one from "b" and the closing one that freezes the API make four.
  // Plug-ins keep the order they were added in, and so do the scripts within each.
  ASSERT_EQ(main.page_scripts.size(), 4u);
  EXPECT_EQ(main.page_scripts[0], "/* a1 */");
  EXPECT_EQ(main.page_scripts[1], "/* a2 */");
  EXPECT_EQ(main.page_scripts[2], R"(window["demoapp"].b = 1;)") << "the API's name filled in";
  // Last, so that the plug-ins have attached their modules when the page API is frozen.
  const std::string& seal = main.page_scripts[3];
  EXPECT_NE(seal.find(R"(window["demoapp"])"), std::string::npos) << seal;
  EXPECT_NE(seal.find("Object.freeze("), std::string::npos) << seal;
}

// With own_pages_url set, relative content is placed under that https address instead of the local
// scheme, and the delegate answers requests beneath it from the asset table.
TEST(Application, ShowsAppPathsOnTheOwnPagesUrlFromTheAssetsAndNothingElse) {
  Harness run;
  auto context = context_with({window("main")});
  context.assets = testing::fixture_pages;
  context.own_pages_url = "https://app.example/.well-known/org.example.demoapp/";
  auto app = run.build(std::move(context));
  ASSERT_TRUE(app);
  app.value().run_loop();
  ASSERT_EQ(run.log->windows.size(), 1u);
  const WindowWiring& main = run.log->windows[0].wiring;
  WindowDelegate& delegate = run.log->windows[0].delegate;
  EXPECT_EQ(main.content_url, "https://app.example/.well-known/org.example.demoapp/index.html");
  // The query plays no part in finding the asset: the prefix is taken off, "?gave-up" is ignored,
  // and what is left is looked up as "/index.html".
  auto page = delegate.own_page(main.content_url + "?gave-up");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->content_type, "text/html");
  EXPECT_EQ(Bytes(page->body), *testing::fixture_pages.lookup("/index.html"));
  // Sharing the host is not enough. Both addresses lie outside the configured folder, so they get
  // no page, even though the second ends in the name of a packed file.
  EXPECT_FALSE(delegate.own_page("https://app.example/"));
  EXPECT_FALSE(delegate.own_page("https://app.example/index.html"));
}

// Switching the global page API off must leave out the closing script as well, since it would
// otherwise refer to an object that no page has.
TEST(Application, InstallsNoPageScriptsWithoutTheGlobalPageApi) {
  Harness run;
  auto context = context_with({window("main")});
  context.global_page_api = false;
  auto app = run.build(std::move(context));
  ASSERT_TRUE(app);
  app.value().run_loop();
  ASSERT_EQ(run.log->windows.size(), 1u);
  EXPECT_TRUE(run.log->windows[0].wiring.page_api.empty());
  EXPECT_TRUE(run.log->windows[0].wiring.page_scripts.empty());
}

TEST(Application, TurnsOnlyWellFormedCallsFromTheWindowsPagesIntoCallsFromTheViewsOrigin) {
  Harness run;
  auto context = context_with({window("main")});
  // The port is part of the origin, which is why the same host without 8443 is refused further
  // down.
  context.page_origins = {"https://remote.example:8443"};
  auto app = run.build(std::move(context));
  ASSERT_TRUE(app);
  app.value().run_loop();
  // Binds references into the log's first window, so the delegate used here is the one the
  // application wired, not a copy.
  auto& [fake, wiring, delegate] = run.log->windows.at(0);

  std::vector<std::string> answers;
  // Delivers one message as if from the page at uri, then runs the posted work, so that its answer
  // is recorded before the next message goes in and the answers line up with the posts.
  auto post = [&](std::string args, std::string uri) {
    delegate.on_message(
        PageMessage{"hello", std::move(args), std::move(uri),
                    [&](bool ok, std::string json) { answers.push_back(settled(ok, json)); }});
    run.log->platform.run_posted_work();
  };
  const std::string call = "{}";
  post(call, "demoapp://localhost/index.html");
  post(call, "https://Remote.Example:8443/deep/page?q=1");
  // Arguments that are not JSON, or cut short.
  post("not json", "demoapp://localhost/index.html");
  // An object that breaks off after its first key, and the empty text below it, are answered like
  // text that is no JSON at all, and the handler does not see them.
  post(R"({"a":)", "demoapp://localhost/index.html");
  post("", "demoapp://localhost/index.html");
  // From a page that is neither the local nor the remote one: refused, and answered so that no
  // promise is left waiting.
  post(call, "https://elsewhere.example/");
  post(call, "https://remote.example/");
  post(call, "about:blank");

  // Eight messages were posted, but only the first two reach the handler; the other six are
  // answered without it.
  EXPECT_EQ(run.calls, (std::vector<std::string>{
                           "hello from local in main",
                           "hello from https://remote.example:8443 in main",
                       }));
  const std::string not_a_call = R"({"ok":false,"value":"not a page call"})";
  const std::string refused = R"({"ok":false,"value":"calls are not accepted from this page"})";
  EXPECT_EQ(answers,
            (std::vector<std::string>{R"({"ok":true,"value":{"echo":"hello"}})",
                                      R"({"ok":true,"value":{"echo":"hello"}})", not_a_call,
                                      not_a_call, not_a_call, refused, refused, refused}));
}

// A command that fails in any way still settles its call, once, and the program goes on.
TEST(Application, AnswersEveryCallWhateverItsCommandDoes) {
  // The answer a page gets when a command ends without having used its reply, so that its promise
  // is rejected rather than left open.
  const std::string dropped = R"({"ok":false,"value":"the call was dropped without an answer"})";
  const struct {
    const char* name;
    std::string expected;
    bool reported;  // with one line on standard error
  } cases[] = {
      {"throws", dropped, true},
      {"throws_int", dropped, true},
      {"throws_after_answering", R"({"ok":true,"value":1})", true},
      {"answers_bytes", "{\"ok\":true,\"value\":\"\xef\xbf\xbd\xef\xbf\xbd\"}", false},
      {"declines", R"({"ok":false,"value":"Command declines not found"})", false},
  };
  // Each name picks one way of going wrong. The thrown text holds a line break and the thrown 7 is
  // no std::exception, so both the report's format and the catching of arbitrary types are
  // covered.
  auto fail = [](std::string_view name, Reply& reply) {
    if (name == "throws") throw std::runtime_error("line one\nline two");
    if (name == "throws_int") throw 7;
    // The answer is given before the exception, so the page keeps the 1 and must not get a second
    // answer, while the late failure is still reported.
    if (name == "throws_after_answering") {
      reply.resolve(1);
      throw std::logic_error("late");
    }
    // Neither byte is valid UTF-8. Each is replaced by U+FFFD, the bytes ef bf bd, which gives the
    // two replacement characters expected above instead of a failure to write the JSON.
    if (name == "answers_bytes") {
      reply.resolve("\xff\xfe");
      return true;
    }
    // Returning false says that no such command exists here, which turns into the "not found"
    // answer naming the command and is not reported as a failure.
    return false;
  };
  // Built without the harness, whose build would install its own echoing handler in place of this
  // one.
  auto log = std::make_shared<FakeBackendLog>();
  Builder builder;
  builder.command_handler([&](Invocation& call) { return fail(call.name, call.reply); });
  auto context = context_with({window("main")});
  auto app = std::move(builder).build(std::move(context), std::make_unique<FakeBackend>(log));
  ASSERT_TRUE(app);
  app.value().run_loop();
  WindowDelegate& delegate = log->windows.at(0).delegate;

  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> answers;
    ::testing::internal::CaptureStderr();
    // The capture spans both the delivery and the posted work, so the report is caught whichever
    // of the two writes it.
    delegate.on_message(
        PageMessage{c.name, "{}", "demoapp://localhost/index.html",
                    [&](bool ok, std::string json) { answers.push_back(settled(ok, json)); }});
    log->platform.run_posted_work();
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(answers, std::vector<std::string>{c.expected});
    if (c.reported) {
      EXPECT_TRUE(err.starts_with(log->platform.program_name() + ": a page call failed: ")) << err;
      // Exactly one line break is allowed: the exception text "line one\nline two" must not spread
      // the report over two lines.
      EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    } else {
      EXPECT_EQ(err, "");
    }
  }
}

// on_navigation returns a verdict and, for to_browser alone, also hands the address to the
// open_externally hook. The opened list therefore shows whether a link was passed on twice or
// passed on with a different verdict.
TEST(Application, HandsALinkToTheBrowserOnceAndOnlyWhenTheRuleSaysSo) {
  Harness run;
  std::vector<std::string> opened;
  Builder builder;
  builder.open_externally([&](const std::string& url) { opened.push_back(url); });
  auto context = context_with({window("main")});
  context.page_origins = {"https://remote.example"};
  auto app = run.build(std::move(context), std::move(builder));
  ASSERT_TRUE(app);
  app.value().run_loop();
  WindowDelegate& delegate = run.log->windows.at(0).delegate;

  using K = NavigationKind;
  using F = NavigationFrame;
  // This case and the next differ, apart from the address, only in the last flag: with true the
  // new window goes to the browser, with false it is dropped.
  EXPECT_EQ(delegate.on_navigation({K::blank_target, F::frame, "https://docs.example/a", true}),
            NavigationVerdict::to_browser);
  EXPECT_EQ(delegate.on_navigation({K::blank_target, F::frame, "https://docs.example/b", false}),
            NavigationVerdict::drop);
  // A script moving the top frame to a foreign address is dropped even though the flag is true.
  EXPECT_EQ(delegate.on_navigation({K::script, F::top, "https://evil.example/", true}),
            NavigationVerdict::drop);
  // An address on a configured page origin stays in the frame when it comes from a link; a new
  // window to the same origin is app_window further down.
  EXPECT_EQ(delegate.on_navigation({K::link, F::frame, "https://remote.example/next", true}),
            NavigationVerdict::stay);
  EXPECT_EQ(delegate.on_navigation({K::window_open_popup, F::frame, "https://sso.example/", true}),
            NavigationVerdict::popup);
  // The application's own new window is the backend's to open, signed in: not the browser's.
  EXPECT_EQ(delegate.on_navigation({K::blank_target, F::frame, "https://remote.example/doc", true}),
            NavigationVerdict::app_window);
  // Six navigations were judged and one address was handed over; the popup and the application's
  // own window did not reach the hook.
  EXPECT_EQ(opened, std::vector<std::string>{"https://docs.example/a"});
}

TEST(Application, QuitsWhenTheLastWindowHasClosed) {
  Harness run;
  auto app = run.build(context_with({window("main"), window("side")}));
  ASSERT_TRUE(app);
  app.value().run_loop();
  auto log = run.log;
  log->events.clear();

  // The window is taken out by posted work rather than inside on_closed, so the posted work has to
  // run before the lookups below can see the change.
  log->windows.at(0).delegate.on_closed();
  log->platform.run_posted_work();
  EXPECT_FALSE(app.value().window("main"));
  EXPECT_TRUE(app.value().window("side"));
  EXPECT_TRUE(log->events.empty());

  log->windows.at(1).delegate.on_closed();
  log->platform.run_posted_work();
  // The quit comes only with the second close, when no window is left.
  EXPECT_EQ(log->events, std::vector<std::string>{"quit"});
}

// on_closed posts work that refers to the application. Leaving the inner block destroys the
// application while that work is still queued, and the queue lives on in the shared log.
TEST(Application, AWindowClosedAsTheApplicationGoesLeavesNoWorkBehindForIt) {
  Harness run;
  {
    auto app = run.build(context_with({window("main")}));
    ASSERT_TRUE(app);
    app.value().run_loop();
    run.log->events.clear();
    run.log->windows.at(0).delegate.on_closed();
  }
  run.log->platform
      .run_posted_work();  // under the sanitizers, a use of the freed application fails here
  // Running the leftovers must not produce a quit either, although the last window has closed.
  EXPECT_TRUE(run.log->events.empty());
}

// The default menu's Quit and the signals that ask the program to end come to this.
TEST(Application, AQuitRequestClosesEveryWindowOrQuitsWhenThereIsNone) {
  Harness run;
  auto app = run.build(context_with({window("main"), window("side")}));
  ASSERT_TRUE(app);
  auto log = run.log;
  // The application gives the backend its quit callback while it is being built, so it can be
  // called before run_loop.
  ASSERT_TRUE(log->quit_requested);
  log->quit_requested();  // before the loop has opened any window
  // With no window open there is nothing to ask and nothing whose closing could lead to a quit
  // later, so the request quits at once.
  EXPECT_EQ(log->events, (std::vector<std::string>{"prepare", "quit"}));

  app.value().run_loop();
  log->events.clear();
  // With windows open the request only asks each of them to close. No quit is logged yet, because
  // it follows once the last window has really closed.
  log->quit_requested();
  for (const auto& [fake, wiring, delegate] : log->windows) {
    EXPECT_EQ(fake->calls(), std::vector<std::string>{"request_close"}) << fake->label();
  }
  EXPECT_TRUE(log->events.empty());
}

// A page's own menu with the predefined Quit, chosen: every window is asked to close, as the
// default menu's Quit does.
TEST(Application, APageMenusQuitItemClosesEveryWindow) {
  Harness run;
  auto context = context_with({window("main"), window("side")});
  // The menu commands need a grant: this capability gives them to local pages in "main", the
  // window the calls below are posted from.
  Capability menus;
  menus.windows = {"main"};
  menus.local = true;
  menus.permissions = {"core:menu:default"};
  auto rules = AccessRules::resolve({menus});
  ASSERT_TRUE(rules);
  context.access_rules = std::move(rules).value();
  auto app = run.build(std::move(context));
  ASSERT_TRUE(app);
  app.value().run_loop();
  auto& [fake, wiring, delegate] = run.log->windows.at(0);

  std::vector<std::string> answers;
  auto call = [&](const std::string& name, const std::string& args) {
    delegate.on_message(
        PageMessage{name, args, "demoapp://localhost/index.html",
                    [&](bool ok, std::string json) { answers.push_back(settled(ok, json)); }});
    run.log->platform.run_posted_work();
  };
  // Resources are numbered in the order they are made, so the menu becomes 1 and the Quit item 2.
  // The append and popup calls rely on those numbers.
  call("plugin:menu|new", R"({"kind":"Menu"})");
  call("plugin:menu|new", R"({"kind":"Predefined","options":{"item":"Quit"}})");
  call("plugin:menu|append", R"({"rid":1,"items":[2]})");
  call("plugin:menu|popup", R"({"rid":1})");
  ASSERT_EQ(answers.size(), 4u);
  EXPECT_EQ(answers.back(), R"({"ok":true,"value":null})");
  // The fake keeps the shown items and the callback for a choice, which lets the test choose an
  // item without a real menu.
  ASSERT_TRUE(fake->popup_chosen);
  ASSERT_EQ(fake->popup.size(), 1u);

  // Forgets what the calls so far have left on the windows, so that the comparison below sees just
  // the effect of the choice.
  for (const auto& opened : run.log->windows) opened.window->clear_calls();
  fake->popup_chosen(fake->popup.front().id);
  run.log->platform.run_posted_work();
  for (const auto& [window, wiring, delegate] : run.log->windows) {
    EXPECT_EQ(window->calls(), std::vector<std::string>{"request_close"}) << window->label();
  }
}

TEST(Application, AStartWhileRunningBringsTheWindowsToTheFrontAndOpensNothingNew) {
  Harness run;
  // Makes the fake backend report a second start of the program once the loop is ready.
  run.log->reopen_after_ready = true;
  auto app = run.build(context_with({window("main")}));
  ASSERT_TRUE(app);
  app.value().run_loop();
  ASSERT_EQ(run.log->windows.size(), 1u);
  EXPECT_EQ(run.log->windows[0].window->calls(), std::vector<std::string>{"show"});
  EXPECT_EQ(std::count(run.log->events.begin(), run.log->events.end(), "open main"), 1);
}

// The arguments of each start reach the start handler: the first start's once the setup step has
// run and the window has its first document, a later one's after the windows have come to the
// front, and not before that first document either: what it told the page would go with the
// document that commits.
TEST(Application, EachStartsArgumentsReachTheStartHandlerAfterItsWindows) {
  // Each start's handler line also names the last call made on the window. That shows whether the
  // windows had come to the front before the handler ran.
  for (const bool again : {false, true}) {
    SCOPED_TRACE(again ? "a second start" : "the first start");
    Harness run;
    run.log->reopen_after_ready = again;
    run.log->reopen_arguments = {"https://app.example/b"};
    Builder builder;
    builder.setup([&](Application&) -> Expected<Ok> {
      run.log->events.push_back("setup");
      return Ok{};
    });
    builder.on_start([&](Application&, std::span<const std::string> arguments) {
      std::string line = "start";
      for (const auto& argument : arguments) line += " " + argument;
      const auto& calls = run.log->windows.at(0).window->calls();
      if (!calls.empty()) line += " after " + calls.back();
      run.log->events.push_back(line);
    });
    Context context = context_with({window("main")});
    context.arguments = {"https://app.example/a"};
    auto app = run.build(std::move(context), std::move(builder));
    ASSERT_TRUE(app);
    app.value().run_loop();
    std::vector<std::string> expected{"prepare", "run", "open main", "setup"};
    // No start has been told yet, not even the second one, because no document has committed.
    EXPECT_EQ(run.log->events, expected);
    run.log->windows.at(0).delegate.on_document("demoapp://localhost/index.html");
    // A second document must not repeat the arguments; each start is told once.
    run.log->windows.at(0).delegate.on_document("demoapp://localhost/index.html");
    // When there is a second start, its "show" has already happened by the time the first document
    // releases the waiting starts. That is why the first start's line ends in "after show" too.
    expected.push_back(std::string("start https://app.example/a") + (again ? " after show" : ""));
    // The second start's link last, so that it is the one the page keeps.
    if (again) expected.push_back("start https://app.example/b after show");
    EXPECT_EQ(run.log->events, expected);
  }
  // Once the page is there, a later start is told at once.
  Harness run;
  // Here the document arrives before the second start, the other way round from the loop above, so
  // there is nothing to hold back.
  run.log->reopen_after_ready = true;
  run.log->reopen_arguments = {"https://app.example/c"};
  std::vector<std::string> starts;
  Builder builder;
  builder.setup([&](Application&) -> Expected<Ok> {
    // The first document commits before the loop hands the second start over.
    run.log->platform.post(
        [&] { run.log->windows.at(0).delegate.on_document("demoapp://localhost/"); });
    return Ok{};
  });
  builder.on_start([&](Application&, std::span<const std::string> arguments) {
    starts.push_back(arguments.empty() ? "none" : arguments[0]);
  });
  auto app = run.build(context_with({window("main")}), std::move(builder));
  ASSERT_TRUE(app);
  app.value().run_loop();
  // The context has no arguments, so the first start is told with an empty list, recorded as
  // "none", and the second with its link.
  EXPECT_EQ(starts, (std::vector<std::string>{"none", "https://app.example/c"}));
}

// The desktop's autostart entry starts the program quietly: hidden to the tray where there is
// one, minimised where there is none; a later start by it leaves the window where it is.
TEST(Application, AStartAtLoginNeitherShowsNorRaisesTheWindow) {
  // The mark counts wherever it stands among the arguments: in the last case it comes second,
  // after a link, and the window still starts minimised.
  const struct {
    std::vector<std::string> arguments;
    bool tray_host;
    FirstShow show;
  } cases[] = {
      {{}, true, FirstShow::as_set},
      {{"--autostart"}, true, FirstShow::hidden},
      {{"--autostart"}, false, FirstShow::minimized},
      {{"https://app.example/a", "--autostart"}, false, FirstShow::minimized},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.arguments.size() << " arguments, tray " << c.tray_host);
    Harness run;
    run.log->desktop.tray_host = c.tray_host;
    Context context = context_with({window("main")});
    context.arguments = c.arguments;
    auto app = run.build(std::move(context));
    ASSERT_TRUE(app);
    app.value().run_loop();
    ASSERT_EQ(run.log->windows.size(), 1u);
    EXPECT_EQ(run.log->windows[0].wiring.first_show, c.show);
  }
  // The same second start, with and without the mark: without it the window is shown, with it no
  // call reaches the window at all.
  for (const bool at_login : {false, true}) {
    Harness run;
    run.log->reopen_after_ready = true;
    if (at_login) run.log->reopen_arguments = {"--autostart"};
    auto app = run.build(context_with({window("main")}));
    ASSERT_TRUE(app);
    app.value().run_loop();
    EXPECT_EQ(run.log->windows[0].window->calls(),
              at_login ? std::vector<std::string>{} : std::vector<std::string>{"show"});
  }
}

TEST(Application, ReportsAPlatformThatCannotBePrepared) {
  Harness run;
  run.log->prepare_error = "cannot open a display";
  auto app = run.build(context_with({window("main")}));
  // Preparation happens during the build, so its failure comes back as the build's error and there
  // is no application to run.
  ASSERT_FALSE(app);
  EXPECT_EQ(app.error().text, "cannot open a display");
}

TEST(Application, RefusesAWindowAskingForASettingThePlatformCannotHonour) {
  Harness run;
  // Two settings are unsupported but only "center" is asked for, and only by the second window, so
  // the message has to name exactly that pair.
  run.log->unsupported_settings = {"always_on_top", "center"};
  WindowSettings second = window("second");
  second.center = true;
  auto app = run.build(context_with({window("main"), second}));
  ASSERT_FALSE(app);
  EXPECT_EQ(app.error().text,
            "window \"second\" asks for the setting \"center\", which this platform cannot honour");
  // The refusal comes before anything opens, so "main", which asks for nothing unusual, is not
  // opened either.
  EXPECT_TRUE(run.log->windows.empty());
}

using ApplicationDeathTest = ::testing::Test;

// Each statement runs in a child process that is expected to die, so the harness is made inside
// it. Errors at this stage surface in run_loop, after a successful build, and end the program with
// a message instead of being returned.
TEST_F(ApplicationDeathTest, ASetupErrorOrAWindowThatCannotOpenIsFatal) {
  EXPECT_DEATH(
      {
        Harness run;
        Builder builder;
        builder.setup([](Application&) -> Expected<Ok> { return Error{"no bridge"}; });
        auto app = run.build(context_with({window("main")}), std::move(builder));
        app.value().run_loop();
      },
      "thread 'main' failed at .*\nFailed to setup app: no bridge\n");
  EXPECT_DEATH(
      {
        Harness run;
        run.log->open_error = "no web view";
        auto app = run.build(context_with({window("main")}));
        app.value().run_loop();
      },
      "Failed to setup app: no web view\n");
}

TEST(Application, ExitsWithTheRequestedCode) {
  Harness run;
  Builder builder;
  // The exit is asked for while the windows have just been opened and the setup step is still
  // running; run_loop must still return the 7.
  builder.setup([](Application& app) -> Expected<Ok> {
    app.exit(7);
    return Ok{};
  });
  auto app = run.build(context_with({window("main")}), std::move(builder));
  ASSERT_TRUE(app);
  EXPECT_EQ(app.value().run_loop(), 7);
}

// The tray items and timers of a backend are its own: a tray icon that a page made, or the frame
// watch's timer, that is still there when the backend goes would reach a desktop or a loop that
// has gone with it.
TEST(Application, LeavesNothingOfTheBackendsInUseWhenItGoes) {
  using namespace std::chrono_literals;
  // The log outlives the backend, so the counts the fake takes as it goes can be read after the
  // inner block.
  auto log = std::make_shared<FakeBackendLog>();
  auto context = context_with({window("main")});
  context.watched_frame = WatchedFrame{"main", "https://app.example/", 8000ms};
  Capability trays;
  trays.windows = {"main"};
  trays.local = true;
  trays.permissions = {"core:tray:default"};
  auto rules = AccessRules::resolve({trays});
  ASSERT_TRUE(rules);
  context.access_rules = std::move(rules).value();
  {
    auto app = Builder{}.build(std::move(context), std::make_unique<FakeBackend>(log));
    ASSERT_TRUE(app);
    app.value().run_loop();
    WindowDelegate& delegate = log->windows.at(0).delegate;
    // The page's document arms the watch's no-answer timer; the page makes a tray icon.
    delegate.on_document("demoapp://localhost/index.html");
    std::vector<bool> answers;
    delegate.on_message(PageMessage{"plugin:tray|new", R"({"options":{"id":"t"}})",
                                    "demoapp://localhost/index.html",
                                    [&](bool ok, std::string) { answers.push_back(ok); }});
    log->platform.run_posted_work();
    ASSERT_EQ(answers, std::vector<bool>{true});
    // Confirms that one timer and one tray icon really exist at this point; without that, the
    // zeros at the end would prove nothing.
    ASSERT_EQ(log->platform.pending_timers.size(), 1u);
    ASSERT_EQ(log->desktop.trays.size(), 1u);
  }
  // Checks first that the record was made at all, since the counts are read through it.
  ASSERT_TRUE(log->left_when_backend_went);
  EXPECT_EQ(log->left_when_backend_went->trays, 0) << "the page's tray icon";
  EXPECT_EQ(log->left_when_backend_went->timers, 0u) << "the frame watch's timer";
}

}  // namespace
}  // namespace shell
