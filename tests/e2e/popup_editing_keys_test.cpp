// Undo and redo in a popup's text fields, as in the main window: a sign-in popup of the
// application's own origin, whose page its opener reaches through window.signinPopup.

#include "e2e_fixture.h"

namespace quillmoor::test {
namespace {

using namespace std::chrono_literals;

// Types into a text field of a popup with real X key events and reads the field back through the
// page that opened it. open_popup_with_field() clicks the sign-in button, waits for the popup's
// window and puts a focused input into its document. After that keys() sends input to that window
// and field_becomes() polls the value. The test must set app first, as the click goes through it.
class PopupEditingKeysTest : public DesktopTest {
 protected:
  // The popup's X window, once its page has a focused field.
  std::optional<::Window> open_popup_with_field() {
    // The click needs the button's centre in whole pixels: x 100 and width 80 give 140.
    const Json at = in_frame(
        "const r = document.getElementById('signin').getBoundingClientRect();"
        "return [Math.round(r.x + r.width / 2), Math.round(r.y + r.height / 2)];");
    if (at.value("ok", false) != true) return std::nullopt;
    click_in_window(*app, at["value"][0].get<int>(), at["value"][1].get<int>());
    const std::string title = "127.0.0.1:" + std::to_string(remote->port()) + " \u2014 Sign in";
    if (!eventually([&] { return desktop->windows_titled(title).size() == 1; }, 20s)) {
      return std::nullopt;
    }
    const Json made = in_frame(
        "const doc = window.signinPopup.document;"
        "const edit = doc.createElement('input'); edit.id = 'edit';"
        "doc.body.append(edit); edit.focus(); return true;");
    if (made.value("ok", false) != true) return std::nullopt;
    return desktop->windows_titled(title).front();
  }

  // Without --sync the first keys could reach the window that was active before.
  void keys(::Window window, const std::vector<std::string>& args) {
    desktop->xdotool({"windowactivate", "--sync", std::to_string(window)});
    desktop->xdotool(args);
  }
  // Gives "?" when no string came back, so that a failed script cannot pass for the empty field
  // that undo should leave.
  std::string field() {
    const Json value = in_frame("return window.signinPopup.document.getElementById('edit').value;");
    return value.value("value", Json()).is_string() ? value["value"].get<std::string>() : "?";
  }
  bool field_becomes(const std::string& text) {
    return eventually([&] { return field() == text; }, 10s);
  }

  std::unique_ptr<AppProcess> app;
};

TEST_F(PopupEditingKeysTest, UndoAndRedoInAPopupsTextField) {
  app = start_on_links_page();
  ASSERT_TRUE(app);
  auto popup = open_popup_with_field();
  ASSERT_TRUE(popup) << app->windows().dump() << app->standard_error();
  keys(*popup, {"type", "--delay", "30", "one"});
  ASSERT_TRUE(field_becomes("one")) << field();
  // Each round starts and ends with "one", so both redo shortcuts meet the same state; a single
  // ctrl+z must take back all three letters.
  for (const char* redo : {"ctrl+shift+z", "ctrl+y"}) {
    keys(*popup, {"key", "--clearmodifiers", "ctrl+z"});
    EXPECT_TRUE(field_becomes("")) << field();
    keys(*popup, {"key", "--clearmodifiers", redo});
    EXPECT_TRUE(field_becomes("one")) << redo << ": " << field();
  }
}

}  // namespace
}  // namespace quillmoor::test
