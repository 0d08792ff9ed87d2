// The window, webview and image modules over fake windows: each answer is the window's report in
// the page's shape, named windows are found by label, and bad arguments are refused by name.

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "command_table.h"
#include "module_harness.h"

namespace shell {
namespace {

using testing::Answer;
using testing::ModuleHarness;
using testing::rejected;
using testing::resolved;

const Json kLabelOther = {{"label", "other"}};

// Two monitors side by side; the right one is the primary one and holds the window.
ScreenFacts two_monitors() {
  ScreenFacts screen;
  // Each monitor is its name, its whole area, its work area and its scale. The right one has no
  // name, which the page sees as null, and its work area begins 40 lower than the monitor itself.
  screen.monitors = {
      {"HDMI-1", {{0, 0}, {1920, 1080}}, {{0, 0}, {1920, 1040}}, 1},
      {std::nullopt, {{1920, 0}, {2560, 1440}}, {{1920, 40}, {2560, 1400}}, 2},
  };
  // Both are indexes into the list above; primary may also be empty.
  screen.primary = 1;
  screen.current = 1;
  // On the right monitor but above its work area: the pointer is reported as it stands, not moved
  // into the work area.
  screen.pointer = {2000, 30};
  return screen;
}

// The shape the page gets: positions and sizes become nested objects, for the work area as well,
// and the scale is called scaleFactor.
const Json kLeft = Json::parse(R"({"name":"HDMI-1","position":{"x":0,"y":0},
  "size":{"width":1920,"height":1080},"scaleFactor":1,
  "workArea":{"position":{"x":0,"y":0},"size":{"width":1920,"height":1040}}})");
const Json kRight = Json::parse(R"({"name":null,"position":{"x":1920,"y":0},
  "size":{"width":2560,"height":1440},"scaleFactor":2,
  "workArea":{"position":{"x":1920,"y":40},"size":{"width":2560,"height":1400}}})");

TEST(WindowModule, QueriesAnswerTheCallersWindowOrTheOneTheLabelNames) {
  ModuleHarness run;
  auto& main = *run.find("main");
  main.window_state.title = "Main";
  main.window_state.resizable = false;
  // In order: scale, inner position, outer position, inner size, outer size, and the place of the
  // view in the window, here 110 - 100 and 220 - 190. All the pairs differ, so an answer taken
  // from the wrong field shows up.
  main.window_geometry = {2, {110, 220}, {100, 190}, {800, 600}, {820, 640}, {10, 30}};
  auto& other = *run.find("other");
  // Set apart from main, so that an answer for the wrong window shows up. Members not listed keep
  // their defaults, which is why this window still counts as minimizable.
  other.window_state = {.title = "Other",
                        .visible = false,
                        .enabled = false,
                        .focused = false,
                        .fullscreen = true,
                        .maximized = true,
                        .minimized = true,
                        .decorated = false,
                        .maximizable = false,
                        .closable = false,
                        .dark_theme = true};
  struct Case {
    std::string command;
    Json args;
    Answer want;
  };
  // No label means the caller's own window. A label of the wrong type is refused by name, and one
  // that no window carries is not replaced by the caller's. The other window reports an inner size
  // of zero because its geometry was not set.
  const Case cases[] = {
      {"title", Json::object(), resolved("Main")},
      {"title", kLabelOther, resolved("Other")},
      {"scale_factor", Json::object(), resolved(2)},
      {"inner_position", Json::object(), resolved(Json{{"x", 110}, {"y", 220}})},
      {"outer_position", Json::object(), resolved(Json{{"x", 100}, {"y", 190}})},
      {"inner_size", Json::object(), resolved(Json{{"width", 800}, {"height", 600}})},
      {"outer_size", Json::object(), resolved(Json{{"width", 820}, {"height", 640}})},
      {"inner_size", kLabelOther, resolved(Json{{"width", 0}, {"height", 0}})},
      {"is_visible", Json::object(), resolved(true)},
      {"is_visible", kLabelOther, resolved(false)},
      {"is_enabled", kLabelOther, resolved(false)},
      {"is_focused", Json::object(), resolved(true)},
      {"is_focused", kLabelOther, resolved(false)},
      {"is_fullscreen", kLabelOther, resolved(true)},
      {"is_maximized", kLabelOther, resolved(true)},
      {"is_minimized", Json::object(), resolved(false)},
      {"is_minimized", kLabelOther, resolved(true)},
      {"is_decorated", kLabelOther, resolved(false)},
      {"is_resizable", Json::object(), resolved(false)},
      // The setting, whether or not the window may be resized.
      {"is_maximizable", Json::object(), resolved(true)},
      {"is_maximizable", kLabelOther, resolved(false)},
      {"is_closable", kLabelOther, resolved(false)},
      {"is_minimizable", kLabelOther, resolved(true)},
      {"is_always_on_top", Json::object(), resolved(false)},
      {"theme", Json::object(), resolved("light")},
      {"theme", kLabelOther, resolved("dark")},
      {"title", {{"label", "no-such-window"}}, rejected("window not found")},
      {"title",
       {{"label", 5}},
       rejected("invalid args `label` for command `title`: expected a string")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command + " " + c.args.dump());
    EXPECT_EQ(run.call("main", "plugin:window|" + c.command, c.args), c.want);
  }
  EXPECT_EQ(run.call("main", "plugin:window|get_all_windows"), resolved(Json{"main", "other"}));
}

TEST(WindowModule, AClosedCallerHasNoWindowButTheListStillAnswers) {
  ModuleHarness run;
  // The empty label stands for a caller whose window has closed, so there is no window to fall
  // back on; the list of windows needs none.
  EXPECT_EQ(run.call("", "plugin:window|inner_size"), rejected("window not found"));
  EXPECT_EQ(run.call("", "plugin:window|minimize"), rejected("window not found"));
  EXPECT_EQ(run.call("", "plugin:window|get_all_windows"), resolved(Json{"main", "other"}));
  // Another window's screen stands in for the caller's.
  run.find("main")->screen_facts = two_monitors();
  EXPECT_EQ(run.call("", "plugin:window|available_monitors"), resolved(Json{kLeft, kRight}));
}

TEST(WindowModule, MonitorsAreFoundByWindowByPointAndAsAList) {
  ModuleHarness run;
  run.find("main")->screen_facts = two_monitors();
  struct Case {
    std::string command;
    Json args;
    Answer want;
  };
  // A monitor covers its left and top edges but not its right and bottom ones: x 1919.5 is still
  // on the left monitor, 1920 is on the right one, and y 1440 is below both. Coordinates as large
  // as 1e308 must simply find no monitor. A point without a monitor gives null, not an error.
  const Case cases[] = {
      {"current_monitor", Json::object(), resolved(kRight)},
      {"current_monitor", kLabelOther, resolved(nullptr)},  // a window on no monitor
      {"primary_monitor", Json::object(), resolved(kRight)},
      {"primary_monitor", kLabelOther, resolved(nullptr)},  // a screen without monitors
      {"available_monitors", Json::object(), resolved(Json{kLeft, kRight})},
      {"cursor_position", Json::object(), resolved(Json{{"x", 2000}, {"y", 30}})},
      {"monitor_from_point", {{"x", 0}, {"y", 0}}, resolved(kLeft)},
      {"monitor_from_point", {{"x", 1919.5}, {"y", 1079}}, resolved(kLeft)},
      {"monitor_from_point", {{"x", 1920}, {"y", 1079}}, resolved(kRight)},
      {"monitor_from_point", {{"x", 1920}, {"y", 1440}}, resolved(nullptr)},
      {"monitor_from_point", {{"x", -1}, {"y", 0}}, resolved(nullptr)},
      {"monitor_from_point", {{"x", 1e308}, {"y", -1e308}}, resolved(nullptr)},
      {"monitor_from_point",
       {{"x", "a"}, {"y", 0}},
       rejected("invalid args `x` for command `monitor_from_point`: expected a number")},
      {"monitor_from_point",
       {{"x", 1}},
       rejected("invalid args `y` for command `monitor_from_point`: missing")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command + " " + c.args.dump());
    EXPECT_EQ(run.call("main", "plugin:window|" + c.command, c.args), c.want);
  }
}

TEST(WindowModule, WithoutAPrimaryMonitorTheFirstStandsIn) {
  ModuleHarness run;
  ScreenFacts screen = two_monitors();
  // The current monitor is still the right one, so the left one in the answer can come just from
  // its being first.
  screen.primary.reset();
  run.find("main")->screen_facts = screen;
  EXPECT_EQ(run.call("main", "plugin:window|primary_monitor"), resolved(kLeft));
}

TEST(WindowModule, ToggleMaximizeRestoresOrMaximisesWhatMayBeMaximised) {
  struct Case {
    const char* name;
    // Restoring needs neither of the other two flags; maximising needs both. Where it is not
    // allowed, the command still resolves with null and the window receives no call.
    bool maximized, resizable, maximizable;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {"maximised", true, true, true, {"unmaximize"}},
      {"maximised, fixed size", true, false, false, {"unmaximize"}},
      {"normal", false, true, true, {"maximize"}},
      {"fixed size", false, false, true, {}},
      {"not maximizable", false, true, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new harness for each case, so the recorded calls start empty.
    ModuleHarness run;
    auto& other = *run.find("other");
    other.window_state.maximized = c.maximized;
    other.window_state.resizable = c.resizable;
    other.window_state.maximizable = c.maximizable;
    EXPECT_EQ(run.call("main", "plugin:window|internal_toggle_maximize", kLabelOther),
              resolved(nullptr));
    EXPECT_EQ(other.calls(), c.calls);
    // The label moves the whole operation to the other window; the caller's must receive nothing.
    EXPECT_TRUE(run.find("main")->calls().empty());
  }
}

TEST(WindowModule, OperationsReachTheWindowTheyName) {
  ModuleHarness run;
  EXPECT_EQ(run.call("main", "plugin:window|close", kLabelOther), resolved(nullptr));
  EXPECT_EQ(run.call("main", "plugin:window|minimize"), resolved(nullptr));
  EXPECT_EQ(run.call("main", "plugin:window|start_dragging"), resolved(nullptr));
  // Refused without touching a window: neither list of calls below holds a trace of it.
  EXPECT_EQ(run.call("main", "plugin:window|close", Json{{"label", "gone"}}),
            rejected("window not found"));
  // A close arrives as a request to close; minimize and start_dragging went to main because they
  // carried no label.
  EXPECT_EQ(run.find("other")->calls(), std::vector<std::string>{"request_close"});
  EXPECT_EQ(run.find("main")->calls(), (std::vector<std::string>{"minimize", "start_drag"}));
}

TEST(WebviewModule, EachWindowsViewIsFoundByItsLabel) {
  ModuleHarness run;
  // webview_position answers with this place inside the window, not with one on the screen.
  run.find("other")->window_geometry.position_in_window = {4, 36};
  run.find("other")->window_geometry.inner_size = {640, 480};
  // Each window here has one view, which carries the window's label.
  EXPECT_EQ(run.call("main", "plugin:webview|get_all_webviews"),
            resolved(Json::parse(R"([{"label":"main","window":"main"},
                                     {"label":"other","window":"other"}])")));
  EXPECT_EQ(run.call("main", "plugin:webview|webview_position", kLabelOther),
            resolved(Json{{"x", 4}, {"y", 36}}));
  EXPECT_EQ(run.call("main", "plugin:webview|webview_size", kLabelOther),
            resolved(Json{{"width", 640}, {"height", 480}}));
  // Unlike the window queries, this one does not fall back on the caller: the label is required.
  EXPECT_EQ(run.call("main", "plugin:webview|webview_size"),
            rejected("invalid args `label` for command `webview_size`: missing"));
  EXPECT_EQ(run.call("main", "plugin:webview|webview_position", Json{{"label", "nope"}}),
            rejected("webview not found"));
}

TEST(WebviewModule, TheInspectorOpensOnlyWhereTheBuildOffersDeveloperTools) {
  ModuleHarness run;
  // Without developer tools the command still resolves with null, so the page gets the same answer
  // either way.
  EXPECT_EQ(run.call("main", "plugin:webview|internal_toggle_devtools"), resolved(nullptr));
  EXPECT_TRUE(run.find("main")->calls().empty());
  // The flag is looked at when the command runs, so setting it here is enough to change what the
  // next call does.
  run.context().developer_tools = true;
  EXPECT_EQ(run.call("main", "plugin:webview|internal_toggle_devtools"), resolved(nullptr));
  EXPECT_EQ(run.find("main")->calls(), std::vector<std::string>{"toggle_inspector"});
  EXPECT_EQ(run.call("", "plugin:webview|internal_toggle_devtools"), rejected("webview not found"));
}

TEST(ImageModule, PixelsComeBackAsTheyWereGivenAndAsTheDecoderMadeThem) {
  ModuleHarness run;
  // A transparent pixel keeps its colour: nothing is premultiplied on the way.
  const Json rgba = {10, 20, 30, 255, 200, 100, 0, 128, 7, 8, 9, 0, 255, 255, 255, 255};
  // Two by two pixels need 2 * 2 * 4 = 16 bytes, which is the length of rgba. The answer is the
  // image's rid as JSON, the handle that the later calls pass back.
  const Answer made =
      run.call("main", "plugin:image|new", Json{{"rgba", rgba}, {"width", 2}, {"height", 2}});
  // Without a successful answer there is no rid to parse.
  ASSERT_TRUE(made.ok) << made;
  const Json rid = Json::parse(made.json);
  EXPECT_EQ(run.call("main", "plugin:image|size", Json{{"rid", rid}}),
            resolved(Json{{"width", 2}, {"height", 2}}));
  // The bytes must return unchanged and in the same order: the third pixel, 7, 8, 9 with alpha 0,
  // would come back as zeros if it were premultiplied.
  EXPECT_EQ(run.call("main", "plugin:image|rgba", Json{{"rid", rid}}), resolved(rgba));
  // Another window's rid is not the caller's.
  EXPECT_EQ(run.call("other", "plugin:image|size", Json{{"rid", rid}}),
            rejected("resource not found"));

  auto& main = *run.find("main");
  // The fake hands out this picture whatever bytes it gets, so what was passed to the decoder is
  // checked separately through decoded_bytes.
  main.decoded = Pixmap{1, 1, {255, 0, 0, 255}};
  const Answer decoded = run.call("main", "plugin:image|from_bytes", Json{{"bytes", {1, 2, 3}}});
  ASSERT_TRUE(decoded.ok) << decoded;
  EXPECT_EQ(main.decoded_bytes, std::vector<Bytes>{Bytes({1, 2, 3})});
  EXPECT_EQ(run.call("main", "plugin:image|rgba", Json{{"rid", Json::parse(decoded.json)}}),
            resolved(Json{255, 0, 0, 255}));
  // The last argument is the caller's origin, spelled out because a remote page is refused this
  // command.
  const Answer read =
      run.call("main", "plugin:image|from_path", Json{{"path", "/pictures/a.png"}}, "local");
  ASSERT_TRUE(read.ok) << read;
  EXPECT_EQ(main.read_paths, std::vector<std::string>{"/pictures/a.png"});
  // A menu item shows the image's pixels.
  const Answer item = run.call("main", "plugin:menu|new", Json{{"kind", "MenuItem"}});
  ASSERT_TRUE(item.ok) << item;
  // A new menu item answers with an array whose first element is its rid, while an image answers
  // with the bare rid.
  EXPECT_EQ(run.call("main", "plugin:menu|set_icon",
                     Json{{"rid", Json::parse(item.json)[0]}, {"icon", Json::parse(read.json)}}),
            resolved(nullptr));
}

TEST(ImageModule, BadArgumentsUnreadablePicturesAndRemotePagesAreRefused) {
  ModuleHarness run;
  // The decoder's own words must reach the page, after the fixed text that says the image could
  // not be read.
  run.find("main")->decoded = Error{"Unrecognized image file format"};
  const Json pixel = {1, 2, 3, 4};
  struct Case {
    std::string command;
    Json args;
    std::string origin;
    Answer want;
  };
  // A width of -1 is an integer but out of range, while 1e12 already fails as an integer, hence
  // two messages. 16384 by 16384 would take 1,073,741,824 bytes and is refused for its size, not
  // for the four bytes given with it. 3 by 2 would take 24 bytes, so four do not fit.
  const Case cases[] = {
      {"new",
       {{"rgba", pixel}, {"width", -1}, {"height", 1}},
       "local",
       rejected("invalid args `width` for command `new`: out of range")},
      {"new",
       {{"rgba", pixel}, {"width", 1e12}, {"height", 1}},
       "local",
       rejected("invalid args `width` for command `new`: expected an integer in range")},
      {"new",
       {{"rgba", pixel}, {"width", 16384}, {"height", 16384}},
       "local",
       rejected("invalid args `width` for command `new`: the image is too large")},
      {"new",
       {{"rgba", "abc"}, {"width", 1}, {"height", 1}},
       "local",
       rejected("invalid args `rgba` for command `new`: expected an array of bytes")},
      {"new",
       {{"rgba", {256, 0, 0, 0}}, {"width", 1}, {"height", 1}},
       "local",
       rejected("invalid args `rgba` for command `new`: expected an array of bytes")},
      {"new",
       {{"rgba", pixel}, {"width", 3}, {"height", 2}},
       "local",
       rejected("invalid args `rgba` for command `new`: expected width * height * 4 bytes")},
      {"rgba",
       {{"rid", -5}},
       "local",
       rejected("invalid args `rid` for command `rgba`: out of range")},
      {"size", Json::object(), "local", rejected("invalid args `rid` for command `size`: missing")},
      {"size", {{"rid", 999999}}, "local", rejected("resource not found")},
      {"from_bytes",
       {{"bytes", {-1}}},
       "local",
       rejected("invalid args `bytes` for command `from_bytes`: expected an array of bytes")},
      {"from_bytes",
       {{"bytes", {1, 2, 3}}},
       "local",
       rejected("the image could not be read: Unrecognized image file format")},
      {"from_path",
       {{"path", 7}},
       "local",
       rejected("invalid args `path` for command `from_path`: expected a string")},
      {"from_path",
       {{"path", "/pictures/a.png"}},
       "https://app.norvane.example",
       rejected("reading files is not allowed for this page")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command + " " + c.args.dump());
    EXPECT_EQ(run.call("main", "plugin:image|" + c.command, c.args, c.origin), c.want);
  }
  // The remote page's path never reached the platform.
  EXPECT_TRUE(run.find("main")->read_paths.empty());
}

TEST(WindowModules, EveryWindowWebviewAndImageCommandIsTheirs) {
  ModuleHarness run;
  std::vector<std::string> unhandled;
  // Walks the table of commands itself, so a row added for one of these modules without a handler
  // fails here.
  for (const CommandSpec& row : command_table()) {
    if (row.module != "window" && row.module != "webview" && row.module != "image") continue;
    // Operations on a window that does not exist, so that the fake windows stay as they are.
    const std::string key = row.key();
    // Any other answer, such as a missing window or a bad argument, shows that some handler took
    // the command.
    if (run.call("main", key, Json{{"label", "no-such-window"}}) ==
        rejected(command_not_found(key))) {
      // Collected, not asserted one by one, so that a failure names all the keys at once.
      unhandled.push_back(key);
    }
  }
  EXPECT_TRUE(unhandled.empty()) << ::testing::PrintToString(unhandled);
  EXPECT_TRUE(run.find("main")->calls().empty());
}

}  // namespace
}  // namespace shell
