// The page API belongs to the window's own page: a popup that a foreign frame opens never gets it,
// whatever its pages do, and hooks that the application's scripts plant in the window's page see
// nothing of the way to the native side.

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <regex>
#include <vector>

#include "e2e_fixture.h"

namespace quillmoor::test {
namespace {

using namespace std::chrono_literals;

class PageApiOwnerTest : public DesktopTest {
 protected:
  std::unique_ptr<AppProcess> start_loaded() {
    if (!start_remote()) return nullptr;
    auto app = start_app();
    if (!app || !frame_loaded(*app) || !frame_ready()) {
      ADD_FAILURE() << "the remote application did not load";
      return nullptr;
    }
    return app;
  }

  // The hostile origin: the sample server under its other name.
  std::string hostile_url(const std::string& path) const {
    return "https://localhost:" + std::to_string(remote->port()) + path;
  }

  // The application frames a page of the hostile origin over all of itself, and waits for it.
  bool frame_hostile_opener(const std::string& mode) {
    const Json loaded = in_frame(
        "document.getElementById('hostile')?.remove();"
        "const frame = document.createElement('iframe');"
        "frame.id = 'hostile';"
        "frame.style = 'position: fixed; left: 0; top: 0; width: 100vw; height: 100vh;"
        "  border: 0; z-index: 2147483647';"
        "frame.src = " +
        Json(hostile_url("/hostile-opener?mode=" + mode)).dump() +
        ";"
        "await new Promise((loaded) => { frame.onload = loaded; document.body.append(frame); });"
        "return true;");
    return loaded.value("ok", false) == true;
  }

  // What the popup's page at `stage` found and what its calls gave, as it posted it.
  Json popup_report(const std::string& stage) {
    const std::string prefix = "log popup " + stage + " ";
    auto line = remote->wait_line(prefix, 20s);
    if (!line) return Json("no report from " + stage);
    return Json::parse(line->substr(prefix.size()), nullptr, false);
  }
};

TEST_F(PageApiOwnerTest, APopupOfAForeignFrameReachesNoCommandWhateverItsPagesDo) {
  auto app = start_loaded();
  ASSERT_TRUE(app);
  const Json nothing_found{{"api", "undefined"},
                           {"webkit", "undefined"},
                           {"channels", Json::array()},
                           {"calls", Json::array()}};
  const struct {
    const char* what;
    const char* mode;
    std::vector<std::string> stages;  // the popup's documents, in the order they report
  } cases[] = {
      {"served with COOP same-origin, with a frame inside", "coop", {"coop", "coop-frame"}},
      {"severs its opener, then navigates, with a frame inside",
       "severed",
       {"severed", "severed-later", "severed-later-frame"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    remote->drop_pending();
    ASSERT_TRUE(frame_hostile_opener(c.mode));
    // One real click in the foreign frame, which covers the window below the drag strip.
    const Rect window = desktop->frame_geometry(app->window());
    desktop->xdotool({"mousemove", std::to_string(window.x + 500), std::to_string(window.y + 400),
                      "click", "1"});
    for (const auto& stage : c.stages) {
      SCOPED_TRACE(stage);
      EXPECT_EQ(popup_report(stage), nothing_found);
    }
    // The last stage closed the popup; it leaves no window behind.
    EXPECT_TRUE(eventually([&] { return app->popup_views()["alive"] == 0; }, 10s))
        << app->popup_views().dump();
  }
  EXPECT_GE(app->popup_views()["made"], 2) << "a popup opened for each click";

  // A sentinel down the application's own path: answered, and the only command that ran.
  EXPECT_EQ(in_frame("return await parent.quillmoor.invoke('show_window');"),
            (Json{{"ok", true}, {"value", nullptr}}));
  EXPECT_EQ(app->command_counts(), (Json{{"show_window", 1}}));
  EXPECT_TRUE(app->opener_calls().empty());
  EXPECT_TRUE(app->running());
}

// Runs in the application's frame: `plant` (a function body given `w`, the window's page, and
// `note`) sets its hooks in the page API's own realm and returns their undoing; then the
// application calls through the page API and gets back its answers and what the hooks saw.
std::string with_hooks(const std::string& plant) {
  return R"(
    const w = parent;
    const seen = [];
    const show = (value) => {
      if (typeof value === 'function') return 'function ' + value.name;
      if (typeof value === 'string') return value;
      try { return 'object ' + Object.keys(value).join(','); } catch (e) { return typeof value; }
    };
    const note = (what, value) => { seen.push(what + ': ' + show(value)); };
    const undo = ((w, note) => {)" +
         plant + R"(})(w, note);
    const answers = [];
    try {
      answers.push(await w.quillmoor.invoke('plugin:window|inner_size'));
      answers.push(await w.quillmoor.app.name());
      answers.push(await w.quillmoor.invoke('no_such_command').catch((e) => 'refused ' + e));
    } finally {
      undo();
    }
    return {answers, seen};
  )";
}

TEST_F(PageApiOwnerTest, HooksPlantedByTheApplicationSeeNothingOfTheChannel) {
  auto app = start_loaded();
  ASSERT_TRUE(app);
  const Json unhooked = in_frame(with_hooks("return () => {};"));
  ASSERT_EQ(unhooked.value("ok", false), true) << unhooked;
  const Json answers = unhooked["value"]["answers"];
  ASSERT_EQ(answers.size(), 3u) << unhooked;
  EXPECT_TRUE(answers[0].contains("width")) << answers;

  const struct {
    const char* what;
    const char* plant;
  } cases[] = {
      {"setters and getters on Object.prototype",
       "const names = ['args', 'key', 'name', 'bytes', 'ok', 'value', 'send', 'then'];"
       "for (const n of names) w.Object.defineProperty(w.Object.prototype, n, {configurable: true,"
       "  set(v) { note('set ' + n, v); }, get() { note('get ' + n, this); return undefined; }});"
       "return () => { for (const n of names) delete w.Object.prototype[n]; };"},
      {"Object.prototype.toJSON",
       "w.Object.prototype.toJSON = function () { note('toJSON', this); return this; };"
       "return () => { delete w.Object.prototype.toJSON; };"},
      {"a replaced JSON",
       "const J = w.JSON;"
       "w.JSON = {parse(t) { note('parse', t); return J.parse(t); },"
       "          stringify(v) { note('stringify', v); return J.stringify(v); }};"
       "return () => { w.JSON = J; };"},
      {"Array.prototype tricks",
       "const A = w.Array, P = A.prototype;"
       "const kept = {push: P.push, map: P.map, from: A.from, iterator: P[Symbol.iterator]};"
       "P.push = function (...v) { note('push', this); return kept.push.apply(this, v); };"
       "P.map = function (f) { note('map', this); return kept.map.call(this, f); };"
       "A.from = function (v) { note('from', v); return kept.from.call(A, v); };"
       "P[Symbol.iterator] = function () { note('iterator', this); return "
       "kept.iterator.call(this); };"
       "return () => { P.push = kept.push; P.map = kept.map; A.from = kept.from;"
       "  P[Symbol.iterator] = kept.iterator; };"},
      {"Promise.prototype.then and Promise replaced",
       "const P = w.Promise, then = P.prototype.then;"
       "P.prototype.then = function (a, b) { note('then', this); return then.call(this, a, b); };"
       "w.Promise = function (executor) { note('Promise', executor); return new P(executor); };"
       "return () => { P.prototype.then = then; w.Promise = P; };"},
      {"Function.prototype call, apply and bind",
       "const F = w.Function.prototype, kept = {call: F.call, apply: F.apply, bind: F.bind};"
       "for (const k of ['call', 'apply', 'bind']) F[k] = function (...v) {"
       "  note(k, this); return w.Reflect.apply(kept[k], this, v); };"
       "return () => { F.call = kept.call; F.apply = kept.apply; F.bind = kept.bind; };"},
      {"Object's own functions, String and DataView's instanceof",
       "const O = w.Object, kept = {define: O.defineProperty, freeze: O.freeze, S: w.String};"
       "O.defineProperty = function (o, n, d) { note('defineProperty', d); "
       "  return kept.define(o, n, d); };"
       "O.freeze = function (o) { note('freeze', o); return o; };"
       "w.String = function (v) { note('String', v); return kept.S(v); };"
       "kept.define(w.DataView, Symbol.hasInstance, {configurable: true,"
       "  value(v) { note('hasInstance', v); return false; }});"
       "return () => { O.defineProperty = kept.define; O.freeze = kept.freeze; w.String = kept.S;"
       "  delete w.DataView[Symbol.hasInstance]; };"},
  };
  const std::regex secret("[0-9a-f]{32}|function");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Json outcome = in_frame(with_hooks(c.plant));
    ASSERT_EQ(outcome.value("ok", false), true) << outcome;
    // The calls work as they do without the hooks.
    EXPECT_EQ(outcome["value"]["answers"], answers);
    // Whatever the hooks saw, it holds no key and no function of the page API's.
    for (const auto& saw : outcome["value"]["seen"]) {
      EXPECT_FALSE(std::regex_search(saw.get<std::string>(), secret)) << saw;
    }
  }
}

// Without its web-process extension no window could have a page API: the program does not start.
TEST_F(PageApiOwnerTest, AProgramWithoutItsExtensionFailsToStartAndSaysWhy) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("quillmoor-alone-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  AppOptions options;
  options.binary = (folder / "quillmoor").string();
  std::filesystem::copy_file(QUILLMOOR_E2E_BINARY, options.binary);
  auto app = AppProcess::start(*desktop, options);
  ASSERT_TRUE(app);
  const auto status = app->wait_exit(30s);
  std::filesystem::remove_all(folder);
  ASSERT_TRUE(status) << "still running";
  EXPECT_EQ(*status, (ExitStatus{false, SIGABRT}));
  const std::string error = app->standard_error();
  EXPECT_NE(error.find("error while running the application: the web-process extension "
                       "libshell-page-channel.so is in neither " +
                       (folder / "web-process-extensions").string()),
            std::string::npos)
      << error;
}

// A benchmark, run by bench/page-call-flood.sh: the application's own page-call round trip alone
// and while a frame of the hostile origin floods the window with whatever it can throw at it.
// Alternates the two, --rounds times, and prints the median of the rounds' ratios.
TEST_F(PageApiOwnerTest, DISABLED_OwnCallsUnderAForeignFlood) {
  auto app = start_loaded();
  ASSERT_TRUE(app);
  constexpr int kCalls = 300;
  constexpr int kRounds = 5;
  // Milliseconds per call, by the page's clock over the whole loop.
  auto per_call = [&] {
    const Json took = in_frame(
        "await parent.quillmoor.invoke('plugin:window|inner_size');"
        "const start = performance.now();"
        "for (let i = 0; i < " +
        std::to_string(kCalls) +
        "; ++i) await parent.quillmoor.invoke('plugin:window|inner_size');"
        "return (performance.now() - start) / " +
        std::to_string(kCalls) + ";");
    return took.value("ok", false) ? took["value"].get<double>() : -1.0;
  };
  auto flood = [&](bool on) {
    const std::string js =
        on ? "const frame = document.createElement('iframe'); frame.id = 'flood';"
             "frame.src = " +
                 Json(hostile_url("/hostile-flood")).dump() +
                 ";"
                 "await new Promise((loaded) => { frame.onload = loaded; "
                 "document.body.append(frame); });"
                 "return true;"
           : "document.getElementById('flood').remove(); return true;";
    return in_frame(js).value("ok", false) == true;
  };
  std::vector<double> ratios;
  for (int round = 0; round < kRounds; ++round) {
    const double alone = per_call();
    ASSERT_TRUE(flood(true));
    const double flooded = per_call();
    ASSERT_TRUE(flood(false));
    ASSERT_GT(alone, 0.0);
    // A loop that got no answer within the frame runner's time is a ratio beyond measure.
    if (flooded <= 0.0) {
      std::printf("round %d: alone %.3f ms/call, under the flood no answer in time\n", round + 1,
                  alone);
      ratios.push_back(std::numeric_limits<double>::infinity());
      continue;
    }
    std::printf("round %d: alone %.3f ms/call, under the flood %.3f ms/call, ratio %.2f\n",
                round + 1, alone, flooded, flooded / alone);
    ratios.push_back(flooded / alone);
  }
  std::ranges::sort(ratios);
  std::printf("median ratio (flooded / alone): %.2f\n", ratios[ratios.size() / 2]);
  EXPECT_TRUE(app->running());
}

}  // namespace
}  // namespace quillmoor::test
