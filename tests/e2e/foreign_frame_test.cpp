// A frame of another origin inside the remote application (an advertisement, a widget) acts only
// on its user's real gesture and within bounds: it saves no file and opens no window by itself,
// one click allows it one thing, and it never replaces the window's page.

#include <dirent.h>

#include <fstream>
#include <set>

#include "e2e_fixture.h"
#include "sample_download_content.h"

namespace quillmoor::test {
namespace {

using namespace std::chrono_literals;

class ForeignFrameTest : public DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    // GLib finds the download folder in the user's user-dirs.dirs.
    std::ofstream(config.file("user-dirs.dirs"))
        << "XDG_DOWNLOAD_DIR=\"" << downloads.file("Downloads") << "\"\n";
    ASSERT_TRUE(start_remote());
    AppOptions options;
    options.env["XDG_CONFIG_HOME"] = config.path();
    app = start_app(options);
    ASSERT_TRUE(app);
    ASSERT_TRUE(frame_loaded(*app));
    ASSERT_TRUE(frame_ready());
    // The foreign frame, pinned where a click finds it: at the left, clear of the drag strip and
    // of the popups that the window manager centres over the window.
    ASSERT_EQ(in_widget("return location.origin;")["ok"], true);
    ASSERT_EQ(in_frame("const f = document.querySelector('iframe');"
                       "f.style.cssText = 'position: fixed; left: 20px; top: 120px; width: 200px;"
                       " height: 300px; z-index: 99999; border: 0';"
                       "return true;")["ok"],
              true);
  }

  // A real click of the user's on the foreign frame.
  void click_widget() { click_in_window(*app, 120, 270); }

  // Has the foreign frame run `handler` on the next click inside it, and clicks it once.
  void on_click_in_widget(const std::string& handler) {
    ASSERT_EQ(in_widget("window.clicked = false;"
                        "document.documentElement.style.height = '100%';"
                        // The handler's own synthetic clicks bubble up here too.
                        "document.documentElement.onclick = (e) => { if (!e.isTrusted) return; " +
                        handler + "; window.clicked = true; }; return true;")["ok"],
              true);
    click_widget();
    ASSERT_TRUE(
        eventually([&] { return in_widget("return window.clicked;")["value"] == true; }, 10s));
  }

  // Has the widget take itself to its `/download?<query>`, an attachment: a download that
  // leaves its page in place, as a drive-by's does.
  static std::string download(const std::string& query) {
    return "location.href = '/download?" + query + "';";
  }

  std::string folder() const { return downloads.file("Downloads"); }

  std::set<std::string> files() const {
    std::set<std::string> names;
    std::unique_ptr<DIR, int (*)(DIR*)> d(opendir(folder().c_str()), closedir);
    if (!d) return names;
    while (dirent* entry = readdir(d.get())) {
      std::string name = entry->d_name;
      if (name != "." && name != "..") names.insert(name);
    }
    return names;
  }

  // How often standard error holds `text`.
  std::size_t said(const std::string& text) const {
    const std::string err = app->standard_error();
    std::size_t count = 0;
    for (auto at = err.find(text); at != std::string::npos; at = err.find(text, at + 1)) ++count;
    return count;
  }

  bool eventually_said(const std::string& text, std::size_t times) {
    return eventually([&] { return said(text) >= times; }, 20s);
  }

  // The application's own download, by a script without a click: it still arrives.
  void own_download(const std::string& name) {
    ASSERT_EQ(
        in_frame("const a = document.createElement('a'); a.href = '/download?name=" + name +
                 "&size=100'; document.body.append(a); a.click(); a.remove(); return true;")["ok"],
        true);
  }

  void expect_host_page_kept() {
    EXPECT_EQ(app->value("return location.href;"), host_page_url());
    EXPECT_EQ(app->value("return document.getElementById('app-frame') !== null;"), true);
    EXPECT_TRUE(frame_ready());
    EXPECT_EQ(in_frame("return location.origin;")["value"], remote->origin());
  }

  TempDir config;
  TempDir downloads;
  std::unique_ptr<AppProcess> app;
};

TEST_F(ForeignFrameTest, ADriveByDownloadSavesNothingAndTheApplicationsOwnStillArrive) {
  constexpr int kAttempts = 20;
  // Paced as a drive-by is: a download asked for while the last is still on its way replaces it.
  // Half of them from frames of their own inside the widget.
  ASSERT_EQ(
      in_widget("for (let i = 0; i < " + std::to_string(kAttempts) +
                "; ++i) {"
                "  if (i % 2) {"
                "    const f = document.createElement('iframe');"
                "    f.src = '/download?name=framed-' + i + '.desktop&size=100';"
                "    document.body.append(f);"
                "  } else {" +
                download("name=drive-by-' + i + '.desktop&size=100") +
                "  }"
                "  await new Promise((r) => setTimeout(r, 100));"
                "}"
                // A link with the download attribute is a link that leaves the
                // application: with no click behind it, it goes nowhere at all.
                "const a = document.createElement('a'); a.href = '/download?name=link.desktop';"
                "a.download = ''; document.body.append(a); a.click();"
                "return true;")["ok"],
      true);
  // The last one was seen and refused (those that a later one replaced never started).
  ASSERT_TRUE(
      eventually_said("framed-" + std::to_string(kAttempts - 1) + ".desktop&size=100 refused", 1))
      << app->standard_error();
  RecordProperty("refused", static_cast<int>(said("refused: no gesture of the user's")));
  // Sentinel: the application's own download by script, after them, arrives alone.
  own_download("own.pdf");
  EXPECT_TRUE(eventually([&] { return files() == std::set<std::string>{"own.pdf"}; }, 20s))
      << testing::PrintToString(files()) << app->standard_error();
  EXPECT_EQ(read_file(folder() + "/own.pdf"), sample::download_content(100));
  EXPECT_TRUE(app->opener_calls().empty());
}

TEST_F(ForeignFrameTest, OneClickInTheForeignFrameSavesOneFile) {
  // One at once, and two more while the click is fresh, as a page that rides on it would.
  on_click_in_widget(download("name=clicked-0.txt&size=200") + " setTimeout(() => { " +
                     download("name=clicked-1.txt&size=200") + " }, 300); setTimeout(() => { " +
                     download("name=clicked-2.txt&size=200") + " }, 600);");
  // Sentinel: the last that rode on the same click, refused.
  ASSERT_TRUE(eventually_said("clicked-2.txt&size=200 refused", 1)) << app->standard_error();
  EXPECT_EQ(files(), std::set<std::string>{"clicked-0.txt"}) << app->standard_error();
  EXPECT_EQ(read_file(folder() + "/clicked-0.txt"), sample::download_content(200));
  // The next click allows the next one.
  on_click_in_widget(download("name=clicked-3.txt&size=200"));
  EXPECT_TRUE(eventually(
      [&] {
        return files() == std::set<std::string>{"clicked-0.txt", "clicked-3.txt"};
      },
      20s))
      << testing::PrintToString(files()) << app->standard_error();
}

TEST_F(ForeignFrameTest, TheForeignFrameNeverReplacesTheWindowsPage) {
  const std::string target = remote->url("/page2?from-widget");
  const struct {
    const char* what;
    bool click;
    std::string js;
  } cases[] = {
      {"top.location by script", false, "top.location = '" + target + "';"},
      {"top.location on a real click", true, "top.location = '" + target + "';"},
      {"a link to _top that hides its referrer", false,
       "const a = document.createElement('a'); a.href = '" + target +
           "'; a.target = '_top'; a.referrerPolicy = 'no-referrer'; document.body.append(a);"
           " a.click();"},
  };
  std::size_t refused = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.click) {
      on_click_in_widget(c.js);
    } else {
      ASSERT_EQ(in_widget(c.js + " return true;")["ok"], true);
    }
    // Sentinel: the refusal of this very navigation, once its response was there.
    ASSERT_TRUE(eventually_said("the window's page stays: ", ++refused)) << app->standard_error();
    expect_host_page_kept();
  }
  // The host page goes on answering its frame.
  EXPECT_EQ(in_frame("parent.postMessage({type: 'hello'}, '*'); return true;")["ok"], true);
  EXPECT_TRUE(app->running());
}

TEST_F(ForeignFrameTest, OneClickOpeningManyPopupsOpensOne) {
  const std::string page = widget_host->url("/page2");
  on_click_in_widget("window.opened = 0; for (let i = 0; i < 500; ++i) { if (window.open('" + page +
                     "?' + i, 'w' + i, 'width=120,height=100')) ++window.opened; }");
  // window.open() answered each call before the handler ended: the refused ones got no window.
  EXPECT_EQ(in_widget("return window.opened;")["value"], 1);
  EXPECT_TRUE(eventually([&] { return app->popup_views()["made"] == 1; }, 15s));
  EXPECT_TRUE(eventually([&] { return desktop->managed_windows().size() == 2; }, 15s));
  // A script with no click behind it opens none.
  EXPECT_EQ(in_widget("return window.open('" + page +
                      "', 'x', 'width=120,height=100') === null;")["value"],
            true);
  EXPECT_EQ(app->popup_views()["made"], 1);
}

// A stranger's click that opens the application's own pages (its links are on the page, a
// browser would open them too) opens one window of the program, as the application's own link
// would: headed by the site, with no page API, and one window for one click, however many the
// handler asks for.
TEST_F(ForeignFrameTest, OneClickOnTheApplicationsOwnPageOpensOneWindowWithoutThePageApi) {
  const std::string page = remote->origin() + "/own/page?via=stranger";
  on_click_in_widget("window.opened = 0; for (let i = 0; i < 50; ++i) { if (window.open('" + page +
                     "&n=' + i)) ++window.opened; }");
  EXPECT_EQ(in_widget("return window.opened;")["value"], 1);
  const std::string prefix = "log own-window ";
  auto line = remote->wait_line(
      [&](std::string_view l) {
        return l.starts_with(prefix) && l.find("\"via\":\"stranger\"") != std::string_view::npos;
      },
      20s);
  ASSERT_TRUE(line) << app->standard_error();
  const Json report = Json::parse(line->substr(prefix.size()), nullptr, false);
  EXPECT_EQ(report["api"], "undefined") << report.dump();
  EXPECT_EQ(report["webkit"], "undefined") << report.dump();
  const std::string site = "127.0.0.1:" + std::to_string(remote->port());
  std::optional<Json> shown;
  EXPECT_TRUE(eventually(
      [&] {
        for (const auto& window : app->windows()) {
          if (window["title"] == site + " \u2014 Own page stranger") shown = window;
        }
        return shown.has_value();
      },
      10s))
      << app->windows().dump();
  if (shown) {
    EXPECT_EQ((*shown)["header"]["site"]["text"], site) << shown->dump();
  }
  EXPECT_EQ(desktop->managed_windows().size(), 2u);
  expect_host_page_kept();
}

TEST_F(ForeignFrameTest, ThePopupsOpenAtOnceAreBounded) {
  const std::string page = widget_host->url("/page2");
  ASSERT_EQ(in_widget("window.popups = []; window.clicks = 0;"
                      "document.documentElement.style.height = '100%';"
                      "document.documentElement.onclick = () => {"
                      "  const popup = window.open('" +
                      page +
                      "?' + clicks, 'w' + clicks, 'width=120,height=100');"
                      "  if (popup) popups.push(popup);"
                      "  ++window.clicks;"
                      "};"
                      "return true;")["ok"],
            true);
  constexpr int kLimit = 6;  // the program's bound on the windows that pages open
  for (int i = 1; i <= kLimit + 2; ++i) {
    SCOPED_TRACE(i);
    click_widget();
    ASSERT_TRUE(eventually([&] { return in_widget("return window.clicks;")["value"] == i; }, 10s));
  }
  EXPECT_EQ(in_widget("return popups.length;")["value"], kLimit);
  EXPECT_EQ(said("windows are open"), 2u) << app->standard_error();
  EXPECT_TRUE(eventually([&] { return desktop->managed_windows().size() == 1u + kLimit; }, 15s));
  // One closed gives its place to the next.
  ASSERT_EQ(in_widget("popups.shift().close(); return true;")["ok"], true);
  EXPECT_TRUE(eventually([&] { return desktop->managed_windows().size() == kLimit; }, 15s));
  click_widget();
  EXPECT_TRUE(
      eventually([&] { return in_widget("return popups.length;")["value"] == kLimit; }, 10s))
      << app->standard_error();
  EXPECT_TRUE(eventually([&] { return desktop->managed_windows().size() == 1u + kLimit; }, 15s));
}

}  // namespace
}  // namespace quillmoor::test
