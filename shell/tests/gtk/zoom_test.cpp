// Zoom keys on a real window: a window whose settings turn zoom_hotkeys on zooms on Ctrl+Plus,
// and a window opened after it starts at the level the first one left. (Window main of the
// program, which keeps them off, is the end-to-end test's.)

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <stdlib.h>
#include <webkit/webkit.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "shell/backend.h"
#include "shell/platform.h"
#include "xvfb_display.h"

namespace shell::testing {
extern const AssetTable gtk_test_pages;
}

namespace shell {
namespace {

WebKitWebView* find_web_view(GtkWidget* widget) {
  for (GtkWidget* child = gtk_widget_get_first_child(widget); child;
       child = gtk_widget_get_next_sibling(child)) {
    if (WEBKIT_IS_WEB_VIEW(child)) return WEBKIT_WEB_VIEW(child);
    if (auto* found = find_web_view(child)) return found;
  }
  return nullptr;
}

// The web view of the toplevel window titled `title`, or nothing.
WebKitWebView* web_view_of(const std::string& title) {
  GListModel* toplevels = gtk_window_get_toplevels();
  WebKitWebView* view = nullptr;
  for (guint i = 0; i < g_list_model_get_n_items(toplevels) && !view; ++i) {
    auto* window = static_cast<GtkWindow*>(g_list_model_get_item(toplevels, i));
    const char* t = gtk_window_get_title(window);
    if (t && title == t) view = find_web_view(GTK_WIDGET(window));
    g_object_unref(window);
  }
  return view;
}

// Runs xdotool on the test's display without blocking the loop; `done` gets whether it
// succeeded, once it has been reaped.
void xdotool(std::vector<std::string> args, std::function<void(bool)> done) {
  std::vector<char*> argv{const_cast<char*>("xdotool")};
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  GPid pid = 0;
  GError* error = nullptr;
  const auto flags = static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD);
  if (!g_spawn_async(nullptr, argv.data(), nullptr, flags, nullptr, nullptr, &pid, &error)) {
    ADD_FAILURE() << "xdotool does not start: " << error->message;
    g_error_free(error);
    done(false);
    return;
  }
  auto owned = std::make_unique<std::function<void(bool)>>(std::move(done));
  g_child_watch_add(
      pid,
      +[](GPid pid, gint status, gpointer data) {
        g_spawn_close_pid(pid);
        std::unique_ptr<std::function<void(bool)>> done(
            static_cast<std::function<void(bool)>*>(data));
        (*done)(g_spawn_check_wait_status(status, nullptr));
      },
      owned.release());
}

class ZoomKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(display_.ready()) << "Xvfb did not start";
    home_ = std::filesystem::temp_directory_path() / ("shell-zoom-" + std::to_string(getpid()));
    std::filesystem::create_directories(home_);
    setenv("XDG_DATA_HOME", (home_ / "data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home_ / "cache").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home_ / "config").c_str(), 1);
    setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (home_ / "no-bus").string()).c_str(), 1);
    setenv("G_DEBUG", "fatal-criticals", 1);
    context_.identity = {"demoapp", "1.0.0", "org.example.ShellZoomTest"};
    context_.assets = testing::gtk_test_pages;
    context_.local_scheme = "demoapp";
  }
  void TearDown() override {
    if (!home_.empty()) std::filesystem::remove_all(home_);
  }

  static WindowSettings zooming(std::string label) {
    WindowSettings settings;
    settings.label = label;
    settings.title = "zoom " + label;
    settings.content_url = "index.html";
    settings.width = 400;
    settings.height = 300;
    settings.zoom_hotkeys = true;
    return settings;
  }

  Expected<std::shared_ptr<WindowBackend>> open(const WindowSettings& settings,
                                                std::function<void()> on_document) {
    WindowWiring wiring;
    wiring.content_url = "demoapp://localhost/index.html";
    wiring.channel = "shell";
    wiring.on_message = [](PageMessage) {};
    wiring.on_navigation = [](const NavigationRequest&) { return NavigationVerdict::stay; };
    wiring.on_document = [fired = false, on_document](const std::string&) mutable {
      if (!std::exchange(fired, true)) on_document();
    };
    return backend_->open_window(settings, std::move(wiring));
  }

  testing::XvfbDisplay display_;
  std::filesystem::path home_;

 public:  // reached from the loop's callbacks, which get the fixture as a base
  Context context_;
  std::unique_ptr<Backend> backend_ = make_backend();
  std::vector<std::shared_ptr<WindowBackend>> windows_;
  guint deadline_ = 0;
  std::function<void(WebKitWebView*)> on_zoom_;
  gulong zoom_changed_ = 0;  // on the first window's view, which lives to the end
};

TEST_F(ZoomKeys, CtrlPlusZoomsAWindowThatTurnsThemOnAndTheNextWindowStartsThere) {
  PlatformSetup setup{
      .context = context_,
      .serve_local =
          [this](std::string_view path) { return resolve_local_request(context_.assets, path); },
      .quit_requested = [] {},
  };
  ASSERT_TRUE(backend_->prepare(setup));
  double zoomed = 0, second_start = 0;
  bool keys_sent = false;
  // A deadline for the whole test, not a wait that proves anything.
  deadline_ = g_timeout_add_seconds(
      60,
      +[](gpointer data) -> gboolean {
        auto* self = static_cast<ZoomKeys*>(data);
        ADD_FAILURE() << "the zoom level did not change in time";
        self->deadline_ = 0;
        self->backend_->quit();
        return G_SOURCE_REMOVE;
      },
      this);
  // The level's change is the event to wait for; the second window opens after it.
  on_zoom_ = [&](WebKitWebView* first) {
    zoomed = webkit_web_view_get_zoom_level(first);
    g_signal_handler_disconnect(first, std::exchange(zoom_changed_, 0));
    // Posted: the view tells of its new level before the key's handler has remembered it.
    post_to_loop([&] {
      auto second = open(zooming("second"), [&] {
        second_start = webkit_web_view_get_zoom_level(web_view_of("zoom second"));
        backend_->quit();
      });
      ASSERT_TRUE(second);
      windows_.push_back(second.value());
    });
  };

  backend_->run(LoopEvents{
      .ready =
          [&] {
            auto window = open(zooming("first"), [&] {
              WebKitWebView* first = web_view_of("zoom first");
              ASSERT_NE(first, nullptr);
              EXPECT_DOUBLE_EQ(webkit_web_view_get_zoom_level(first), 1.0);
              zoom_changed_ =
                  g_signal_connect(first, "notify::zoom-level",
                                   G_CALLBACK(+[](WebKitWebView* view, GParamSpec*, gpointer self) {
                                     static_cast<ZoomKeys*>(self)->on_zoom_(view);
                                   }),
                                   this);
              xdotool({"search", "--sync", "--onlyvisible", "--name", "^zoom first$", "windowfocus",
                       "--sync", "key", "--clearmodifiers", "ctrl+plus"},
                      [&](bool ok) {
                        keys_sent = ok;
                        if (!ok) backend_->quit();
                      });
            });
            ASSERT_TRUE(window);
            windows_.push_back(window.value());
          },
      .reopen = [] {},
  });
  if (deadline_) g_source_remove(deadline_);
  EXPECT_TRUE(keys_sent);
  EXPECT_DOUBLE_EQ(zoomed, 1.1);
  EXPECT_DOUBLE_EQ(second_start, 1.1);
}

}  // namespace
}  // namespace shell
