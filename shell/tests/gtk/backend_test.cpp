// The GTK backend with a real web view on a private display: a page of the local origin reaches
// the application through the page API, and only through it.

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <stdlib.h>
#include <webkit/webkit.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "gtk_test.h"
#include "shell/app.h"

namespace shell::testing {
extern const AssetTable gtk_test_pages;
}

namespace shell {
namespace {

class GtkBackendTest : public testing::GtkTest {
 protected:
  static Context context() {
    Context context;
    context.identity = {"demoapp", "1.0.0", "org.example.ShellTest"};
    WindowSettings main;
    main.label = "main";
    main.content_url = "index.html";
    main.width = 400;
    main.height = 300;
    context.windows = {main};
    context.assets = testing::gtk_test_pages;
    context.local_scheme = "demoapp";
    return context;
  }
};

TEST_F(GtkBackendTest, APageCallTravelsWithTheViewsOriginAndNoMessageChannelIsThere) {
  std::vector<std::string> calls;
  std::vector<Bytes> bodies;
  Json report;
  Application* running = nullptr;
  Builder builder;
  builder.command_handler([&](Invocation& call) {
    calls.push_back(call.name + " from " + call.origin + " in " + call.window.label());
    if (call.name == "report") {
      report = std::get<Json>(call.args);
      call.reply.resolve(nullptr);
      running->exit(3);
      return true;
    }
    if (const auto* body = std::get_if<Bytes>(&call.args)) bodies.push_back(*body);
    call.reply.resolve(Json{{"echo", call.name}});
    return true;
  });
  // Asked for before the page exists; it must run in the page, not in the empty first document.
  builder.setup([](Application& app) -> Expected<Ok> {
    app.window("main")->evaluate_script("window.setupRan = true;");
    return Ok{};
  });
  auto app = std::move(builder).build(context());
  ASSERT_TRUE(app) << app.error().text;
  running = &app.value();

  EXPECT_EQ(app.value().run_loop(), 3);
  EXPECT_EQ(calls,
            (std::vector<std::string>{"hello from local in main", "bytes from local in main",
                                      "bytes from local in main", "report from local in main"}));
  EXPECT_EQ(report["answer"], (Json{{"echo", "hello"}}));
  EXPECT_EQ(report["raw"], "undefined");
  EXPECT_NE(report["cycle"].get<std::string>().find("TypeError"), std::string::npos) << report;
  EXPECT_EQ(bodies, (std::vector<Bytes>{{9, 1, 2, 3, 255}, {1, 2, 3}}));
  EXPECT_EQ(report["setup"], true);
}

// Every web view in the program's windows, watched with a weak reference: the count falls as
// each is finalised.
void watch_web_views(GtkWidget* widget, int& alive) {
  for (GtkWidget* child = gtk_widget_get_first_child(widget); child;
       child = gtk_widget_get_next_sibling(child)) {
    if (WEBKIT_IS_WEB_VIEW(child)) {
      ++alive;
      g_object_weak_ref(
          G_OBJECT(child), [](gpointer data, GObject*) { --*static_cast<int*>(data); }, &alive);
    }
    watch_web_views(child, alive);
  }
}

TEST_F(GtkBackendTest, AClosedWindowLeavesNoWebViewBehind) {
  int alive = 0;
  {
    Builder builder;
    builder.command_handler([](Invocation& call) {
      if (call.name == "report") call.window.request_close();
      call.reply.resolve(nullptr);
      return true;
    });
    builder.setup([&](Application&) -> Expected<Ok> {
      GListModel* toplevels = gtk_window_get_toplevels();
      for (guint i = 0; i < g_list_model_get_n_items(toplevels); ++i) {
        auto* window = static_cast<GtkWidget*>(g_list_model_get_item(toplevels, i));
        watch_web_views(window, alive);
        g_object_unref(window);
      }
      return Ok{};
    });
    auto app = std::move(builder).build(context());
    ASSERT_TRUE(app) << app.error().text;
    EXPECT_EQ(app.value().run_loop(), 0);
    EXPECT_EQ(alive, 1) << "the window's view was not found, or went too early";
  }
  EXPECT_EQ(alive, 0) << "a web view outlived its window and the application";
}

// What GTK cannot carry out fails at start-up with the field's name, before any window is made;
// what it can is carried out.
TEST_F(GtkBackendTest, AWindowAskingForWhatGtkCannotDoIsRefusedByName) {
  for (auto [field, set] : std::initializer_list<std::pair<const char*, void (*)(WindowSettings&)>>{
           {"always_on_top", [](WindowSettings& w) { w.always_on_top = true; }},
           {"traffic_light_position",
            [](WindowSettings& w) {
              w.traffic_light_position = {{8, 8}};
            }},
           {"max_width", [](WindowSettings& w) { w.max_width = 500; }},
       }) {
    SCOPED_TRACE(field);
    Context asked = context();
    set(asked.windows.front());
    auto app = Builder{}.build(std::move(asked));
    ASSERT_FALSE(app);
    EXPECT_NE(app.error().text.find(std::string("\"") + field + "\""), std::string::npos)
        << app.error().text;
    EXPECT_EQ(g_list_model_get_n_items(gtk_window_get_toplevels()), 0u);
  }
}

}  // namespace
}  // namespace shell
