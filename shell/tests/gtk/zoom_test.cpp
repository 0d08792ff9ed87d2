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

#include "gtk_test.h"
#include "shell/seam/backend.h"
#include "test_delegate.h"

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

class ZoomKeys : public testing::GtkTest {
 protected:
  void SetUp() override {
    GtkTest::SetUp();
    if (HasFatalFailure()) return;
    context_.identity = {"demoapp", "1.0.0", "org.example.ShellZoomTest"};
    context_.assets = testing::gtk_test_pages;
    context_.local_scheme = "demoapp";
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

  // Opens a window; `on_document` runs once its first page has committed.
  void open(const WindowSettings& settings, std::function<void()> on_document) {
    WindowWiring wiring;
    wiring.content_url = "demoapp://localhost/index.html";
    auto& delegate = *delegates_.emplace_back(std::make_unique<testing::TestDelegate>());
    delegate.document = [fired = false, on_document]() mutable {
      if (!std::exchange(fired, true)) on_document();
    };
    auto window = backend_->open_window(settings, std::move(wiring), delegate);
    ASSERT_TRUE(window) << window.error().text;
    windows_.push_back(window.value());
  }

  // Sends `input` to the window titled `title` and hands its view's next zoom level to `then`:
  // the change itself is what the test waits for.
  void press_and_watch(const std::string& title, std::vector<std::string> input,
                       std::function<void(double)> then) {
    WebKitWebView* view = web_view_of(title);
    ASSERT_NE(view, nullptr) << title;
    then_ = std::move(then);
    zoom_changed_ = g_signal_connect(
        view, "notify::zoom-level",
        G_CALLBACK(+[](WebKitWebView* view, GParamSpec*, gpointer data) {
          auto* self = static_cast<ZoomKeys*>(data);
          g_signal_handler_disconnect(view, std::exchange(self->zoom_changed_, 0));
          // Posted: the view tells of its new level before the key's handler has
          // remembered it.
          self->backend_->platform().post([self, level = webkit_web_view_get_zoom_level(view)] {
            std::exchange(self->then_, {})(level);
          });
        }),
        this);
    std::vector<std::string> args{"search",          "--sync",      "--onlyvisible", "--name",
                                  "^" + title + "$", "windowfocus", "--sync"};
    args.insert(args.end(), input.begin(), input.end());
    xdotool(std::move(args), [this](bool ok) {
      if (ok) return;
      ADD_FAILURE() << "xdotool failed";
      backend_->quit();
    });
  }

 public:  // reached from the loop's callbacks, which get the fixture as a base
  Context context_;
  std::unique_ptr<Backend> backend_ = make_backend();
  std::vector<std::unique_ptr<testing::TestDelegate>> delegates_;  // outlive their windows
  std::vector<std::shared_ptr<WindowBackend>> windows_;
  guint deadline_ = 0;
  std::function<void(double)> then_;
  gulong zoom_changed_ = 0;  // on a view that lives to the end of the test
};

TEST_F(ZoomKeys, AWindowThatTurnsThemOnZoomsAndTheNextWindowStartsAtItsLevel) {
  PlatformSetup setup{
      .context = context_,
      .serve_local =
          [this](std::string_view path) { return resolve_local_request(context_.assets, path); },
      .quit_requested = [] {},
  };
  ASSERT_TRUE(backend_->prepare(setup));
  // A deadline for the whole test, not a wait that proves anything.
  deadline_ = g_timeout_add_seconds(
      90,
      +[](gpointer data) -> gboolean {
        auto* self = static_cast<ZoomKeys*>(data);
        ADD_FAILURE() << "the zoom level did not change in time";
        self->deadline_ = 0;
        self->backend_->quit();
        return G_SOURCE_REMOVE;
      },
      this);
  std::vector<double> levels;
  const std::vector<std::string> wheel_up{"mousemove", "--window", "%1", "100",   "100", "keydown",
                                          "ctrl",      "click",    "4",  "keyup", "ctrl"};
  backend_->run(LoopEvents{
      .ready =
          [&] {
            open(zooming("first"), [&] {
              levels.push_back(webkit_web_view_get_zoom_level(web_view_of("zoom first")));
              press_and_watch(
                  "zoom first", {"key", "--clearmodifiers", "ctrl+plus"}, [&](double level) {
                    levels.push_back(level);
                    open(zooming("second"), [&] {
                      levels.push_back(webkit_web_view_get_zoom_level(web_view_of("zoom second")));
                      press_and_watch(
                          "zoom second", {"key", "--clearmodifiers", "ctrl+0"}, [&](double level) {
                            levels.push_back(level);
                            press_and_watch(
                                "zoom second", {"key", "--clearmodifiers", "ctrl+minus"},
                                [&](double level) {
                                  levels.push_back(level);
                                  press_and_watch("zoom second", wheel_up, [&](double level) {
                                    levels.push_back(level);
                                    backend_->quit();
                                  });
                                });
                          });
                    });
                  });
            });
          },
      .reopen = [](std::vector<std::string>) {},
  });
  if (deadline_) g_source_remove(deadline_);
  // 1.0 at first; Ctrl+Plus; the next window starts there; Ctrl+0; Ctrl+Minus; Ctrl-wheel up.
  const std::vector<double> want{1.0, 1.1, 1.1, 1.0, 0.9, 1.0};
  ASSERT_EQ(levels.size(), want.size()) << ::testing::PrintToString(levels);
  for (std::size_t i = 0; i < want.size(); ++i) EXPECT_DOUBLE_EQ(levels[i], want[i]) << i;
}

}  // namespace
}  // namespace shell
