// The drag strip along the top of the window lets the application's header through: a press
// there that does not move is the user's own click on what lies beneath, and one that moves
// drags the window once, and the application sees nothing of it.

#include "e2e_fixture.h"

namespace quillmoor::test {
namespace {

using namespace std::chrono_literals;

class DragStripTest : public DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    app = start_framed();
    ASSERT_TRUE(app);
    // A header across the strip, and a target well below it; the page's presses, releases and
    // clicks, and any move with a button held, as the application sees them.
    in_frame(
        "const header = document.createElement('div'); header.id = 'header';"
        "header.style = 'position: fixed; top: 0; left: 0; width: 100%; height: 40px;"
        "  z-index: 100000; background: #333';"
        "const target = document.createElement('div'); target.id = 'target';"
        "target.style = 'position: fixed; top: 250px; left: 300px; width: 400px; height: 100px;"
        "  z-index: 100000; background: #555';"
        "document.body.append(header, target);"
        "window.seen = [];"
        "for (const type of ['mousedown', 'mouseup', 'click', 'auxclick', 'contextmenu',"
        "                    'mousemove']) {"
        "  window.addEventListener(type, (e) => {"
        "    if (type === 'mousemove' && e.buttons === 0) return;"
        "    seen.push({type, on: e.target.id, trusted: e.isTrusted, button: e.button,"
        "               active: navigator.userActivation.isActive, x: e.clientX, y: e.clientY});"
        "  }, true);"
        "}"
        "return true;");
  }

  Json seen() { return in_frame("return seen.splice(0);")["value"]; }

  std::unique_ptr<AppProcess> app;
};

TEST_F(DragStripTest, APressThatDoesNotMoveIsTheUsersOwnClickBeneath) {
  const Rect at = desktop->frame_geometry(app->window());
  const struct {
    const char* what;
    std::vector<std::string> xdotool;
    int button;
    std::vector<std::string> types;
  } cases[] = {
      {"a click", {"click", "1"}, 0, {"mousedown", "mouseup", "click"}},
      {"a press that moves within the threshold",
       {"mousedown", "1", "mousemove_relative", "--", "3", "2", "mouseup", "1"},
       0,
       {"mousedown", "mouseup", "click"}},
      // The web view's menu opens on the press and takes the release, as it does off the strip.
      {"a right click", {"click", "3"}, 2, {"mousedown", "contextmenu"}},
  };
  const int popups = desktop->mapped_popups();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> args{"mousemove", std::to_string(at.x + 300),
                                  std::to_string(at.y + 20)};
    args.insert(args.end(), c.xdotool.begin(), c.xdotool.end());
    desktop->xdotool(args);
    if (c.button == 2) {
      // The application's own menu is the web view's here: closed again before the next case.
      EXPECT_TRUE(eventually([&] { return desktop->mapped_popups() == popups + 1; }));
      desktop->xdotool({"key", "Escape"});
      EXPECT_TRUE(eventually([&] { return desktop->mapped_popups() == popups; }));
    }
    Json events = Json::array();
    ASSERT_TRUE(eventually(
        [&] {
          for (auto& e : seen()) events.push_back(e);
          return events.size() >= c.types.size();
        },
        10s))
        << events;
    ASSERT_EQ(events.size(), c.types.size()) << events;
    std::vector<std::string> types;
    for (const Json& e : events) {
      types.push_back(e["type"].get<std::string>());
      EXPECT_EQ(e["on"], "header") << e;
      EXPECT_EQ(e["trusted"], true) << e;
      EXPECT_EQ(e["button"], c.button) << e;
      // The user's activation, which opening a popup or a file chooser or writing to the
      // clipboard asks for.
      EXPECT_EQ(e["active"], true) << e;
    }
    EXPECT_EQ(types, c.types);
    EXPECT_EQ(events[0]["x"], 300) << events[0];
    EXPECT_EQ(events[0]["y"], 20) << events[0];
  }
  EXPECT_EQ(desktop->frame_geometry(app->window()).x, at.x) << "no click moved the window";
}

TEST_F(DragStripTest, ADragFromTheStripMovesTheWindowOnceAndTheApplicationSeesNothing) {
  desktop->watch_requests();
  EXPECT_TRUE(drag_moves_window(*app, 500, 20));
  EXPECT_EQ(desktop->move_requests(app->window()), 1);

  // The sentinel: a click on the target after the drag, down the same path. It is all the
  // application has seen.
  click_in_window(*app, 500, 300);
  Json events = Json::array();
  EXPECT_TRUE(eventually(
      [&] {
        for (auto& e : seen()) events.push_back(e);
        return !events.empty() && events.back()["type"] == "click";
      },
      10s))
      << events;
  ASSERT_FALSE(events.empty());
  for (const Json& e : events) EXPECT_EQ(e["on"], "target") << events;
}

}  // namespace
}  // namespace quillmoor::test
