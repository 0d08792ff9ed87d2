// What reaches the desktop's opener and file manager from page calls in the real program: only
// items that exist are revealed, and the opener gets their folder, never a file; open_url hands on
// only URLs that pass the opener's URL rule; and a burst of openings or tray icons is bounded.

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "e2e_fixture.h"

namespace quillmoor::test {
namespace {

using namespace std::chrono_literals;

class OpenerBoundsTest : public DesktopTest {
 protected:
  // The URLs opened before a sentinel of the page module's own. The sentinel is an opening too,
  // so after a burst it is asked again until the bound has room for it.
  std::vector<std::string> opened_until_sentinel(AppProcess& app) {
    std::optional<std::vector<std::string>> opened;
    EXPECT_TRUE(
        eventually([&] { return (opened = app.opened_before_sentinel()).has_value(); }, 30s));
    return opened.value_or(std::vector<std::string>{"no sentinel"});
  }
};

std::string js_string(const std::string& text) {
  return Json(text).dump();
}

TEST_F(OpenerBoundsTest, RevealItemShowsOnlyWhatExistsAndTheOpenerGetsOnlyAFolder) {
  auto app = start_app();
  ASSERT_TRUE(app);
  TempDir dir;
  const std::string d = std::filesystem::canonical(dir.path()).string();
  std::filesystem::create_directory(d + "/photos");
  std::ofstream(d + "/notes.txt") << "notes";
  std::ofstream(d + "/file.desktop") << "[Desktop Entry]\nExec=xterm\n";
  const std::string proc = "/proc/" + std::to_string(app->pid());
  const struct {
    std::string path;
    std::string shown;   // the item the file manager is asked to show; empty: refused
    std::string folder;  // what the opener gets without a file manager
  } cases[] = {
      {"/etc/passwd", "file:///etc/passwd", "/etc"},
      {"/proc/self/environ", "file://" + proc + "/environ", proc},
      {d + "/file.desktop/x", "", ""},
      {d + "/photos", "file://" + d + "/photos", d},
      {d + "/notes.txt", "file://" + d + "/notes.txt", d},
  };
  const auto reveal = [&](const std::string& path) {
    return app->eval("return await quillmoor.opener.revealItem(" + js_string(path) + ");");
  };

  std::vector<std::string> folders;
  {
    SCOPED_TRACE("without a file manager");
    for (const auto& c : cases) {
      SCOPED_TRACE(c.path);
      if (c.shown.empty()) {
        EXPECT_EQ(reveal(c.path),
                  (Json{{"ok", false}, {"value", "the path does not exist: " + c.path}}));
      } else {
        EXPECT_EQ(reveal(c.path), (Json{{"ok", true}, {"value", nullptr}}));
        folders.push_back(c.folder);
      }
    }
    EXPECT_EQ(opened_until_sentinel(*app), folders);
  }
  {
    SCOPED_TRACE("with a file manager");
    TempDir logs;
    const std::string log = logs.file("file-manager.log");
    auto file_manager = start_file_manager(log);
    ASSERT_TRUE(file_manager);
    std::string expected = "owned\n";
    for (const auto& c : cases) {
      SCOPED_TRACE(c.path);
      if (c.shown.empty()) {
        EXPECT_EQ(reveal(c.path)["ok"], false);
      } else {
        EXPECT_EQ(reveal(c.path), (Json{{"ok", true}, {"value", nullptr}}));
        expected += "ShowItems\t" + c.shown + "\tstartup=\n";
      }
    }
    EXPECT_EQ(read_file(log), expected);
    // The opener's log holds the first round's folders, and nothing since.
    EXPECT_EQ(opened_until_sentinel(*app), folders) << "the file manager took them";
  }
}

// open_url answers null whatever it does; what reaches the opener is the URL rule's form of the
// URLs that pass it, once each.
TEST_F(OpenerBoundsTest, OpenUrlHandsOnOnlyUrlsThatPassTheUrlRule) {
  auto app = start_app();
  ASSERT_TRUE(app);
  const struct {
    const char* url;     // as JavaScript writes it
    const char* opened;  // nullptr: refused
  } cases[] = {
      {"'https://example.org/ordinary?q=1#f'", "https://example.org/ordinary?q=1#f"},
      {"'https://example.org/a b'", nullptr},
      {"'https://example.org/\\nnext-line'", nullptr},
      {"'https://example.org/\\ttab'", nullptr},
      {"'https://example.org/\\u202egnp.exe'", nullptr},
      {"'https://app.norvane.example@evil.example/'", nullptr},
      {"'https://app.norvane.example:x@evil.example/'", nullptr},
      {"'https://evil.example\\\\@app.norvane.example/'", nullptr},
      {"'https://\\u0430pple.com/'", "https://xn--pple-43d.com/"},
      {"'https://b\\u00fccher.example/'", "https://xn--bcher-kva.example/"},
  };
  std::vector<std::string> opened;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(
        app->eval(std::string("return await quillmoor.invoke('open_url', {url: ") + c.url + "});"),
        (Json{{"ok", true}, {"value", nullptr}}));
    if (c.opened) opened.push_back(c.opened);
  }
  EXPECT_EQ(opened_until_sentinel(*app), opened);
  // The opener plug-in follows the same rule, and says why.
  EXPECT_EQ(app->eval("return await quillmoor.opener.openUrl('https://x@evil.example/');"),
            (Json{{"ok", false},
                  {"value",
                   "Not allowed to open url https://x@evil.example/: it holds a user name "
                   "or password"}}));
}

// Three hundred openings at once start no more openers than the bound lets through (ten in a
// row, four at once, one more a second), and the page is answered for each.
TEST_F(OpenerBoundsTest, ABurstOfOpeningsIsBounded) {
  auto app = start_app();
  ASSERT_TRUE(app);
  const Json burst = app->value(R"js(
    const start = performance.now();
    const calls = [];
    for (let i = 0; i < 300; i += 1) {
      calls.push(quillmoor.invoke('open_url', {url: 'https://example.org/burst-' + i}));
    }
    const answers = await Promise.all(calls);
    return {nulls: answers.filter((a) => a === null).length,
            seconds: (performance.now() - start) / 1000};
  )js");
  EXPECT_EQ(burst["nulls"], 300);
  const std::size_t opened = opened_until_sentinel(*app).size();
  std::cout << "open_url x300: " << opened << " openers started in " << burst["seconds"] << " s\n";
  EXPECT_GE(opened, 4u);
  EXPECT_LE(opened, 10u + static_cast<std::size_t>(burst["seconds"].get<double>()) + 1u);
  EXPECT_NE(app->standard_error().find("open_url: not opening"), std::string::npos);

  // The page module's own calls share the bound and are told why they are refused.
  const Json refused = app->value(R"js(
    const calls = [];
    for (let i = 0; i < 300; i += 1) calls.push(quillmoor.opener.openUrl('https://example.org/m-' + i));
    const results = await Promise.allSettled(calls);
    return results.filter((r) => r.status === 'rejected' &&
                                  String(r.reason).startsWith('too many openers')).length;
  )js");
  std::cout << "opener.openUrl x300: " << refused.get<int>() << " refused\n";
  EXPECT_GE(refused.get<int>(), 280);
}

TEST_F(OpenerBoundsTest, AWindowHoldsAtMostFourTrayIcons) {
  auto app = start_app();
  ASSERT_TRUE(app);
  const Json tally = app->value(R"js(
    const results = [];
    for (let i = 0; i < 300; i += 1) {
      results.push(await quillmoor.invoke('plugin:tray|new', {options: {}}).then(
          () => 'made', (e) => String(e)));
    }
    const tally = {};
    for (const r of results) tally[r] = (tally[r] || 0) + 1;
    return tally;
  )js");
  EXPECT_EQ(tally, (Json{{"made", 4}, {"too many tray icons: at most 4 for a window", 296}}));
}

}  // namespace
}  // namespace quillmoor::test
