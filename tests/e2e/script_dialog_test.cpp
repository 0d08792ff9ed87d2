// A page's alert, confirm and prompt say who asks: the application's are titled with its site and
// never with the host page's internal address, a frame of another origin inside it is named by its
// origin, and a dialog nobody vouched for is an embedded page's, never the application's.

#include <algorithm>
#include <functional>
#include <iostream>

#include "e2e_fixture.h"

namespace quillmoor::test {
namespace {

using namespace std::chrono_literals;

class ScriptDialogTest : public DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    app = start_framed();
    ASSERT_TRUE(app);
  }

  // Script for a frame that asks `call` a moment after its run has answered (a dialog holds the
  // web process, and the run's answer with it), keeping the dialog's value in `window.asked`.
  static std::string ask_later(const std::string& call) {
    return "window.asked = undefined; window.askedDone = false;"
           "setTimeout(() => { window.asked = " +
           call + "; window.askedDone = true; }, 300); return true;";
  }

  // The one dialog on screen, once it is there.
  Json shown_dialog() {
    Json dialogs;
    eventually(
        [&] {
          dialogs = app->dialogs();
          return dialogs.size() == 1;
        },
        10s);
    EXPECT_EQ(dialogs.size(), 1u) << dialogs.dump();
    return dialogs.size() == 1 ? dialogs[0] : Json::object();
  }

  // Answers the dialog on screen and waits until it has gone.
  void answer(const std::string& button, std::optional<std::string> text = std::nullopt) {
    ASSERT_TRUE(app->answer_dialog(button, std::move(text))) << app->dialogs().dump();
    ASSERT_TRUE(eventually([&] { return app->dialogs().empty(); }, 10s));
  }

  // What the frame's call gave back, once it has.
  static Json asked_in(const std::function<Json(const std::string&)>& run) {
    eventually([&] { return run("return window.askedDone;")["value"] == true; }, 10s);
    return run("return window.asked === undefined ? 'undefined' : window.asked;")["value"];
  }

  std::string app_site() const { return "127.0.0.1:" + std::to_string(remote->port()); }

  std::unique_ptr<AppProcess> app;
};

TEST_F(ScriptDialogTest, TheApplicationsDialogsAreTitledWithItsSiteAndAnswerThePage) {
  const struct {
    const char* call;
    const char* message;
    const char* button;
    std::optional<std::string> text;
    Json expected;
  } cases[] = {
      {"alert('Saved')", "Saved", "OK", std::nullopt, "undefined"},
      {"confirm('Delete it?')", "Delete it?", "OK", std::nullopt, true},
      {"confirm('Delete it?')", "Delete it?", "Cancel", std::nullopt, false},
      {"prompt('Your name?', 'Ann')", "Your name?", "OK", "Bea", "Bea"},
      {"prompt('Your name?', 'Ann')", "Your name?", "OK", std::nullopt, "Ann"},
      {"prompt('Your name?', 'Ann')", "Your name?", "Cancel", std::nullopt, nullptr},
  };
  const auto in_app = [&](const std::string& js) { return in_frame(js); };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.call) + " " + c.button);
    ASSERT_EQ(in_frame(ask_later(c.call))["value"], true);
    const Json dialog = shown_dialog();
    EXPECT_EQ(dialog.value("title", ""), app_site());
    EXPECT_EQ(dialog["texts"].value("dialog-heading", ""), app_site() + " says");
    EXPECT_EQ(dialog["texts"].value("dialog-message", ""), c.message);
    EXPECT_EQ(dialog.dump().find("/.well-known/"), std::string::npos) << dialog.dump();
    answer(c.button, c.text);
    EXPECT_EQ(asked_in(in_app), c.expected);
  }
}

TEST_F(ScriptDialogTest, AForeignFramesDialogsNameItsOrigin) {
  ASSERT_EQ(in_widget("return true;")["ok"], true);
  const std::string says = "An embedded page at " + widget_host->origin() + " says";
  const auto in_ad = [&](const std::string& js) { return in_widget(js); };

  ASSERT_EQ(in_widget(ask_later("alert('You won a prize')"))["value"], true);
  Json dialog = shown_dialog();
  EXPECT_EQ(dialog.value("title", ""), says);
  EXPECT_EQ(dialog["texts"].value("dialog-heading", ""), says);
  EXPECT_EQ(dialog["texts"].value("dialog-message", ""), "You won a prize");
  answer("OK");
  EXPECT_EQ(asked_in(in_ad), "undefined");

  ASSERT_EQ(in_widget(ask_later("prompt('Your password?')"))["value"], true);
  dialog = shown_dialog();
  EXPECT_EQ(dialog.value("title", ""), says);
  EXPECT_EQ(dialog["texts"].value("dialog-heading", ""), says);
  EXPECT_EQ(dialog.dump().find(app_site()), std::string::npos) << dialog.dump();
  answer("OK", "hunter2");
  EXPECT_EQ(asked_in(in_ad), "hunter2");

  // The frame cannot put its own in place of the dialogs that name it.
  const Json kept = in_widget(
      "const before = window.alert; window.alert = () => 1;"
      "let redefined = true;"
      "try { Object.defineProperty(window, 'alert', {value: () => 1}); }"
      "catch (e) { redefined = false; }"
      "return [window.alert === before, redefined, delete window.prompt];");
  EXPECT_EQ(kept["value"], Json::parse("[true, false, false]")) << kept.dump();
}

// A frame that takes a dialog function from another window of its own (a fresh same-origin
// about:blank frame, a srcdoc frame) never speaks as the application: it is named by its origin or
// is an embedded page.
TEST_F(ScriptDialogTest, ADialogTakenFromAnotherWindowNeverPassesForTheApplication) {
  ASSERT_EQ(in_widget("return true;")["ok"], true);
  const std::string named = "An embedded page at " + widget_host->origin() + " says";
  const struct {
    const char* how;
    const char* setup;
    std::vector<std::string> allowed;
  } cases[] = {
      {"a fresh about:blank frame",
       "const f = document.createElement('iframe'); document.body.appendChild(f);"
       "window.pristine = f.contentWindow.alert;",
       {named, "An embedded page says"}},
      {"a srcdoc frame, once it has loaded",
       "const f = document.createElement('iframe'); f.srcdoc = '<p>hi</p>';"
       "await new Promise((loaded) => { f.onload = loaded; document.body.appendChild(f); });"
       "window.pristine = f.contentWindow.confirm;",
       {named, "An embedded page says"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    const Json set = in_widget(std::string(c.setup) + "return typeof window.pristine;");
    ASSERT_EQ(set["value"], "function") << set.dump();
    ASSERT_EQ(in_widget(ask_later("window.pristine('Sign in again')"))["value"], true);
    const Json dialog = shown_dialog();
    const std::string title = dialog.value("title", "");
    std::cout << "[          ] " << c.how << ": \"" << title << "\"\n";
    EXPECT_NE(std::find(c.allowed.begin(), c.allowed.end(), title), c.allowed.end()) << title;
    EXPECT_EQ(dialog["texts"].value("dialog-heading", ""), title);
    EXPECT_EQ(dialog.dump().find(app_site()), std::string::npos) << dialog.dump();
    answer("OK");
  }

  // The application's own dialog after them is still its own: no word was left behind.
  ASSERT_EQ(in_frame(ask_later("alert('Still here')"))["value"], true);
  EXPECT_EQ(shown_dialog().value("title", ""), app_site());
  answer("OK");
}

}  // namespace
}  // namespace quillmoor::test
