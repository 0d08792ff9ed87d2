// Undo and redo in the application's text fields, as in a browser: Ctrl+Z, Ctrl+Shift+Z and
// Ctrl+Y, unless the application takes the keys itself.

#include "e2e_fixture.h"

namespace quillmoor::test {
namespace {

using namespace std::chrono_literals;

class EditingKeysTest : public DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    app = start_framed();
    ASSERT_TRUE(app);
  }

  void press(const std::string& keys) {
    desktop->xdotool({"windowactivate", "--sync", std::to_string(app->window())});
    desktop->xdotool({"key", "--clearmodifiers", keys});
  }
  void type(const std::string& text) {
    desktop->xdotool({"windowactivate", "--sync", std::to_string(app->window())});
    desktop->xdotool({"type", "--delay", "30", text});
  }
  std::string field() {
    const Json value = in_frame("return document.getElementById('edit').value;");
    return value.value("value", Json()).is_string() ? value["value"].get<std::string>() : "?";
  }
  bool field_becomes(const std::string& text) {
    return eventually([&] { return field() == text; }, 10s);
  }

  std::unique_ptr<AppProcess> app;
};

TEST_F(EditingKeysTest, UndoAndRedoInATextField) {
  in_frame(
      "const edit = document.createElement('input'); edit.id = 'edit';"
      "edit.style = 'position: fixed; top: 200px; left: 200px; width: 300px';"
      "document.body.append(edit); edit.focus(); return true;");
  type("one");
  ASSERT_TRUE(field_becomes("one")) << field();
  press("ctrl+z");
  EXPECT_TRUE(field_becomes("")) << field();
  press("ctrl+shift+z");
  EXPECT_TRUE(field_becomes("one")) << field();
  press("ctrl+z");
  ASSERT_TRUE(field_becomes("")) << field();
  press("ctrl+y");
  EXPECT_TRUE(field_becomes("one")) << field();
}

// An application with undo of its own (an editor) takes the key: the field is left to it.
TEST_F(EditingKeysTest, AnApplicationThatTakesTheKeyKeepsIt) {
  in_frame(
      "const edit = document.createElement('input'); edit.id = 'edit';"
      "edit.style = 'position: fixed; top: 200px; left: 200px; width: 300px';"
      "window.undos = 0;"
      "edit.addEventListener('keydown', (e) => {"
      "  if (e.ctrlKey && e.key === 'z') { e.preventDefault(); undos++; } });"
      "document.body.append(edit); edit.focus(); return true;");
  type("one");
  ASSERT_TRUE(field_becomes("one")) << field();
  press("ctrl+z");
  // The sentinel: a plain key after it, down the same path.
  type("x");
  ASSERT_TRUE(field_becomes("onex")) << field();
  EXPECT_EQ(in_frame("return undos;"), (Json{{"ok", true}, {"value", 1}}));
}

}  // namespace
}  // namespace quillmoor::test
