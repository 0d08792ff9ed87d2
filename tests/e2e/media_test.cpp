// Camera and microphone for the framed remote application on WebKit's stand-in devices: asked
// once in a dialog over the window, remembered across restarts, and never asked for a frame that
// the remote application did not let use them; and fullscreen within the window.

#include "e2e_fixture.h"

namespace quillmoor::test {
namespace {

using namespace std::chrono_literals;

constexpr const char* kDialogTitle = "Permission request";

// Starts a camera request in the frame; its outcome lands in window.media.
constexpr const char* kAskForCamera =
    "window.media = null;"
    "navigator.mediaDevices.getUserMedia({video: true}).then("
    "  (s) => { window.media = 'granted:' + s.getVideoTracks().length;"
    "           s.getTracks().forEach((t) => t.stop()); },"
    "  (e) => { window.media = 'refused:' + e.name; });"
    "return true;";

class MediaTest : public DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    options.data_home = data.file("data");
    ASSERT_TRUE(start_remote());
  }

  std::unique_ptr<AppProcess> start() {
    auto app = start_app(options);
    if (app) {
      EXPECT_TRUE(frame_loaded(*app));
      EXPECT_TRUE(frame_ready());
    }
    return app;
  }

  std::string media_outcome() {
    std::string outcome;
    eventually(
        [&] {
          auto value = in_frame("return window.media;")["value"];
          if (!value.is_string()) return false;
          outcome = value.get<std::string>();
          return true;
        },
        15s);
    return outcome;
  }

  bool dialog_shown() {
    return eventually([&] { return !desktop->windows_titled(kDialogTitle).empty(); }, 10s);
  }

  // Focus starts on "Don't Allow"; the next button is "Allow".
  void answer_dialog(bool allow) {
    const auto dialogs = desktop->windows_titled(kDialogTitle);
    ASSERT_EQ(dialogs.size(), 1u);
    const std::string id = std::to_string(dialogs[0]);
    std::vector<std::string> keys{"windowactivate", "--sync", id, "key", "--clearmodifiers"};
    if (allow) keys.push_back("Tab");
    keys.push_back("Return");
    desktop->xdotool(keys);
  }

  TempDir data;
  AppOptions options;
};

TEST_F(MediaTest, TheRemoteApplicationIsAskedOnceAndTheAnswerKept) {
  {
    auto app = start();
    ASSERT_TRUE(app);
    ASSERT_EQ(in_frame(kAskForCamera)["ok"], true);
    ASSERT_TRUE(dialog_shown()) << app->standard_error();
    answer_dialog(true);
    EXPECT_EQ(media_outcome(), "granted:1") << app->standard_error();
    EXPECT_TRUE(desktop->windows_titled(kDialogTitle).empty());

    // Asked again in the same run: no dialog.
    ASSERT_EQ(in_frame(kAskForCamera)["ok"], true);
    EXPECT_EQ(media_outcome(), "granted:1");
    EXPECT_TRUE(desktop->windows_titled(kDialogTitle).empty());
    app->value("quillmoor.invoke('close_app');");
    ASSERT_TRUE(app->wait_exit(15s));
  }
  auto again = start();
  ASSERT_TRUE(again);
  ASSERT_EQ(in_frame(kAskForCamera)["ok"], true);
  EXPECT_EQ(media_outcome(), "granted:1") << again->standard_error();
  EXPECT_TRUE(desktop->windows_titled(kDialogTitle).empty());
}

TEST_F(MediaTest, ARefusalIsKeptAndAFrameWithoutLeaveIsNeverAsked) {
  auto app = start();
  ASSERT_TRUE(app);
  // A frame of another origin inside the remote application, which grants it nothing.
  ASSERT_EQ(
      in_frame("const f = document.createElement('iframe');"
               "f.sandbox = 'allow-scripts';"
               "f.srcdoc = '<script>navigator.mediaDevices.getUserMedia({video: true}).then('"
               "  + '() => parent.postMessage(\"granted\", \"*\"),'"
               "  + '(e) => parent.postMessage(\"refused:\" + e.name, \"*\"));<' + '/script>';"
               "window.nested = null;"
               "window.addEventListener('message', (e) => { window.nested = e.data; });"
               "document.body.appendChild(f);"
               "return true;")["ok"],
      true);
  std::string nested;
  ASSERT_TRUE(eventually(
      [&] {
        auto value = in_frame("return window.nested;")["value"];
        if (value.is_string()) nested = value.get<std::string>();
        return value.is_string();
      },
      15s));
  EXPECT_TRUE(nested.starts_with("refused:")) << nested;
  EXPECT_TRUE(desktop->windows_titled(kDialogTitle).empty());

  ASSERT_EQ(in_frame(kAskForCamera)["ok"], true);
  ASSERT_TRUE(dialog_shown()) << app->standard_error();
  answer_dialog(false);
  EXPECT_EQ(media_outcome(), "refused:NotAllowedError");
  ASSERT_EQ(in_frame(kAskForCamera)["ok"], true);
  EXPECT_EQ(media_outcome(), "refused:NotAllowedError");
  EXPECT_TRUE(desktop->windows_titled(kDialogTitle).empty());
}

// A frame of another origin that the application lets use the camera asks by its own name, and
// what the user says is its own: the application's answer is not the frame's, nor the frame's the
// application's.
TEST_F(MediaTest, AFrameTheApplicationDelegatesToIsAskedForInItsOwnName) {
  auto app = start();
  ASSERT_TRUE(app);
  ASSERT_EQ(in_frame(kAskForCamera)["ok"], true);
  ASSERT_TRUE(dialog_shown()) << app->standard_error();
  EXPECT_EQ(app->dialogs()[0]["texts"].value("permission-question", ""),
            "Allow the application to use your camera?");
  answer_dialog(true);
  EXPECT_EQ(media_outcome(), "granted:1");

  widget_allow = "camera";
  const auto widget_outcome = [&] {
    Json value;
    eventually(
        [&] {
          value = in_widget("return window.media;")["value"];
          return value.is_string();
        },
        15s);
    return value.is_string() ? value.get<std::string>() : value.dump();
  };
  ASSERT_EQ(in_widget(kAskForCamera)["ok"], true);
  ASSERT_TRUE(dialog_shown()) << app->standard_error();
  EXPECT_EQ(app->dialogs()[0]["texts"].value("permission-question", ""),
            "Allow the embedded page at " + widget_host->origin() + " to use your camera?");
  answer_dialog(false);
  EXPECT_EQ(widget_outcome(), "refused:NotAllowedError");

  // Asked again, each keeps its own answer without a dialog.
  ASSERT_EQ(in_widget(kAskForCamera)["ok"], true);
  EXPECT_EQ(widget_outcome(), "refused:NotAllowedError");
  ASSERT_EQ(in_frame(kAskForCamera)["ok"], true);
  EXPECT_EQ(media_outcome(), "granted:1");
  EXPECT_TRUE(desktop->windows_titled(kDialogTitle).empty());
}

// A video the user puts in fullscreen fills the window, which keeps its size and place.
TEST_F(MediaTest, FullscreenFillsTheWindowAndLeavesItsSize) {
  auto app = start();
  ASSERT_TRUE(app);
  const Rect before = desktop->frame_geometry(app->window());
  ASSERT_EQ(
      in_frame("const b = document.createElement('button');"
               "b.style.cssText = 'position:fixed;inset:0;width:100%;height:100%;z-index:99';"
               "b.onclick = () => document.documentElement.requestFullscreen().then("
               "  () => { window.full = 'in'; }, (e) => { window.full = 'refused:' + e.name; });"
               "window.full = null;"
               "document.body.appendChild(b);"
               "return true;")["ok"],
      true);
  desktop->watch_requests();
  click_in_window(*app, 500, 300);
  ASSERT_TRUE(
      eventually([&] { return in_frame("return window.full;")["value"].is_string(); }, 10s));
  EXPECT_EQ(in_frame("return window.full;")["value"], "in");
  EXPECT_EQ(in_frame("return document.fullscreenElement === document.documentElement;")["value"],
            true);
  // The window manager is never asked to make the window fullscreen: minimising asks it after
  // the page went fullscreen, so once that request is heard, such a one would have been.
  EXPECT_EQ(app->value("return await quillmoor.invoke('minimize_app');"), nullptr);
  EXPECT_TRUE(eventually([&] { return desktop->requests(app->window(), "WM_CHANGE_STATE") > 0; }));
  EXPECT_EQ(desktop->requests(app->window(), "_NET_WM_STATE"), 0);
  EXPECT_EQ(app->value("return await quillmoor.invoke('show_window');"), nullptr);
  ASSERT_TRUE(eventually([&] { return desktop->wm_state(app->window()) == WmState::normal; }));
  const Rect after = desktop->frame_geometry(app->window());
  EXPECT_EQ(after.width, before.width);
  EXPECT_EQ(after.height, before.height);
  EXPECT_EQ(in_frame("document.exitFullscreen(); return true;")["ok"], true);
}

}  // namespace
}  // namespace quillmoor::test
