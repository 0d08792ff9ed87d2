// A drag begins with the press that the page answers, once per press, and never after the
// button is up: a move begun then would follow the pointer with no button held.

#include "e2e_fixture.h"

namespace quillmoor::test {
namespace {

using namespace std::chrono_literals;

class DragPressTest : public DesktopTest {};

TEST_F(DragPressTest, OneMovePerPressAndNoneAfterTheRelease) {
  ASSERT_TRUE(start_remote());
  ASSERT_TRUE(remote->set_mode("hold"));  // the loader stays over the whole window
  auto app = start_app();
  ASSERT_TRUE(app);
  desktop->watch_requests();
  // Two calls for each press low in the window, and one for each release a little higher, where
  // a press calls nothing.
  app->value(
      "window.answered = 0;"
      "const drag = () => quillmoor.invoke('start_drag').then(() => { window.answered += 1; });"
      "document.addEventListener('mousedown', (e) => { if (e.clientY > 200) { drag(); drag(); } });"
      "document.addEventListener('mouseup', (e) => {"
      "  if (e.clientY > 100 && e.clientY < 200) drag(); });");
  const Rect at = desktop->frame_geometry(app->window());

  // A click: the call after its release asks for no move.
  desktop->xdotool(
      {"mousemove", std::to_string(at.x + 500), std::to_string(at.y + 150), "click", "1"});
  ASSERT_TRUE(app->page_eventually("window.answered === 1"));

  // A drag: its press's two calls ask for one move, after anything the click asked for.
  drag(*app, at.x + 500, at.y + 400, 80, 40);
  ASSERT_TRUE(app->page_eventually("window.answered === 3"));
  EXPECT_TRUE(eventually(
      [&] {
        Rect after = desktop->frame_geometry(app->window());
        return after.x == at.x + 80 && after.y == at.y + 40;
      },
      5s));
  EXPECT_EQ(desktop->move_requests(app->window()), 1);
}

}  // namespace
}  // namespace quillmoor::test
