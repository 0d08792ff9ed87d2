// The remote application is first party in the window: the host page shares its origin, so its
// storage and cookies behave as in a browser tab, while a frame of any other origin inside it
// still reaches no command.

#include "e2e_fixture.h"

namespace quillmoor::test {
namespace {

using namespace std::chrono_literals;

// Writes one record of each kind of web storage and asks the server for its SameSite cookies.
constexpr const char* kWriteStorage = R"(
  localStorage.setItem('kept', 'local');
  await new Promise((resolve, reject) => {
    const open = indexedDB.open('kept', 1);
    open.onupgradeneeded = () => open.result.createObjectStore('records');
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const tx = open.result.transaction('records', 'readwrite');
      tx.objectStore('records').put('indexed', 'record');
      tx.oncomplete = () => { open.result.close(); resolve(); };
      tx.onerror = () => reject(tx.error);
    };
  });
  const cache = await caches.open('kept');
  await cache.put('/cached', new Response('cached'));
  return (await fetch('/set-cookies')).text();
)";

// What the application's scripts find of it: the stored records and the cookies' names.
constexpr const char* kReadStorage = R"(
  const indexed = await new Promise((resolve, reject) => {
    const open = indexedDB.open('kept', 1);
    open.onupgradeneeded = () => open.result.createObjectStore('records');
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const get = open.result.transaction('records').objectStore('records').get('record');
      get.onsuccess = () => { open.result.close(); resolve(get.result ?? null); };
      get.onerror = () => reject(get.error);
    };
  });
  const cached = await (await caches.open('kept')).match('/cached');
  return {
    local: localStorage.getItem('kept'),
    indexed,
    cached: cached ? await cached.text() : null,
    cookies: document.cookie.split('; ').map((c) => c.split('=')[0]).sort(),
  };
)";

class FirstPartyTest : public DesktopTest {
 protected:
  std::unique_ptr<AppProcess> start_loaded(AppOptions options = {}) {
    auto app = start_app(std::move(options));
    if (!app || !frame_loaded(*app) || !frame_ready()) {
      ADD_FAILURE() << "the remote application did not load";
      return nullptr;
    }
    return app;
  }

  static bool sent_with_samesite_cookies(const std::string& line) {
    return line.find("sample_lax=lax") != std::string::npos &&
           line.find("sample_strict=strict") != std::string::npos;
  }
};

TEST_F(FirstPartyTest, StorageAndSameSiteCookiesAreTheApplicationsOwnAndOutlastARestart) {
  ASSERT_TRUE(start_remote());
  TempDir data;
  AppOptions options;
  options.data_home = data.file("data");
  options.cache_home = data.file("cache");  // the web view keeps Cache Storage there
  const Json expected = {{"local", "local"},
                         {"indexed", "indexed"},
                         {"cached", "cached"},
                         {"cookies", {"sample_lax", "sample_session", "sample_strict"}}};
  {
    // The sample application may be framed by its own origin only: it shows all the same.
    auto first = start_loaded(options);
    ASSERT_TRUE(first);
    ASSERT_TRUE(remote->wait_line("log load / visits=1"));
    const Json wrote = in_frame(kWriteStorage);
    ASSERT_EQ(wrote, (Json{{"ok", true}, {"value", "set\n"}}));
    EXPECT_EQ(in_frame(kReadStorage), (Json{{"ok", true}, {"value", expected}}));
    remote->drop_pending();
    ASSERT_EQ(in_frame("return (await fetch('/page2')).status;")["value"], 200);
    auto request = remote->wait_line("request GET /page2 ");
    ASSERT_TRUE(request);
    EXPECT_TRUE(sent_with_samesite_cookies(*request)) << *request;
    first->value("quillmoor.invoke('close_app');");
    ASSERT_TRUE(first->wait_exit(15s));
  }

  remote->drop_pending();
  auto second = start_loaded(options);
  ASSERT_TRUE(second);
  auto request = remote->wait_line("request GET / ");
  ASSERT_TRUE(request);
  EXPECT_TRUE(sent_with_samesite_cookies(*request)) << *request;
  EXPECT_TRUE(remote->wait_line("log load / visits=2"));
  EXPECT_EQ(in_frame(kReadStorage), (Json{{"ok", true}, {"value", expected}}));
}

// The host page's address is the program's own: the application's first request carries only
// their shared origin as its referrer, on the first load and on a retry.
TEST_F(FirstPartyTest, TheApplicationIsNotToldTheHostPagesAddress) {
  ASSERT_TRUE(start_remote());
  auto app = start_loaded();
  ASSERT_TRUE(app);
  const Json origin_only{{"ok", true}, {"value", remote->origin() + "/"}};
  EXPECT_EQ(in_frame("window.before = true; return document.referrer;"), origin_only);
  app->value(
      "const frame = document.getElementById('app-frame'); frame.src = frame.src;"
      "return true;");
  // Asked of the new document, not the one it replaces.
  ASSERT_TRUE(eventually(
      [&] {
        return in_frame("return !window.before;") == Json{{"ok", true}, {"value", true}};
      },
      20s));
  EXPECT_EQ(in_frame("return document.referrer;"), origin_only);
}

TEST_F(FirstPartyTest, TheApplicationIsAnsweredAsTheHostPageIsAndAFrameInsideItByNothing) {
  ASSERT_TRUE(start_remote());
  auto app = start_loaded();
  ASSERT_TRUE(app);

  // Through parent, the application's calls get the host page's answers, refusals included.
  const std::string settle =
      "const settle = (p) => p.then((value) => ({ok: true, value}),"
      "                             (value) => ({ok: false, value}));";
  for (const char* call : {"'plugin:app|version'", "'plugin:window|inner_size'",
                           "'plugin:window|set_size', {}", "'no_such_command'"}) {
    SCOPED_TRACE(call);
    const std::string invoke = std::string("quillmoor.invoke(") + call + ")";
    const Json from_host = app->value(settle + "return await settle(" + invoke + ");");
    const Json from_frame = in_frame(settle + "return await settle(parent." + invoke + ");");
    EXPECT_EQ(from_frame, (Json{{"ok", true}, {"value", from_host}}));
  }
  const auto counts_before = app->command_counts();

  // A frame of another origin inside the application tries every way to the commands.
  const struct {
    const char* what;
    const char* js;
    bool throws;  // a cross-origin window's properties are out of reach; there is no channel
  } tries[] = {
      {"a message channel of WebKit's",
       "window.webkit.messageHandlers.shell.postMessage(JSON.stringify("
       "  {name: 'close_app', args: {}})); return 'sent';",
       true},
      {"the page API of its parent", "return parent.quillmoor.invoke('close_app');", true},
      {"the page API of the window's page", "return top.quillmoor.invoke('minimize_app');", true},
      {"the bridge's functions", "top.closeApp(); return 'ran';", true},
      {"frame messages to the window's page",
       "top.postMessage('close', '*');"
       "top.postMessage({type: 'openUrl', url: 'https://example.org/widget'}, '*');"
       "return 'sent';",
       false},
  };
  for (const auto& attempt : tries) {
    SCOPED_TRACE(attempt.what);
    const Json outcome = in_widget(attempt.js);
    ASSERT_TRUE(outcome.contains("ok")) << outcome;
    EXPECT_EQ(outcome["ok"], !attempt.throws) << outcome;
  }

  // Sentinels down both paths: a call on the channel and a frame message, from the application.
  EXPECT_EQ(in_frame("return await parent.quillmoor.invoke('show_window');"),
            (Json{{"ok", true}, {"value", nullptr}}));
  in_frame("parent.postMessage({type: 'openUrl', url: 'https://example.org/sentinel'}, '*');");
  ASSERT_TRUE(eventually([&] { return !app->opener_calls().empty(); }, 10s));
  EXPECT_EQ(app->opener_calls().size(), 1u);
  EXPECT_NE(app->opener_calls().front().find("https://example.org/sentinel"), std::string::npos);
  Json expected = counts_before;
  expected["show_window"] = expected.value("show_window", 0) + 1;
  expected["open_url"] = expected.value("open_url", 0) + 1;
  EXPECT_EQ(app->command_counts(), expected);
  EXPECT_EQ(desktop->wm_state(app->window()), WmState::normal);
  EXPECT_TRUE(app->running());
}

}  // namespace
}  // namespace quillmoor::test
