// The program on a desktop with a tray and a dock: its tray icon and menu, the unread badge and
// the requests for attention that the remote application sends, its "hello", and the page API's
// own tray icons and menus. The tray and the dock are the stand-in on the test's session bus.

#include "tray_fixture.h"

namespace quillmoor::test {
namespace {

// Runs as one sequence in which a step starts from the window state the previous one left: in
// front, hidden, shown, minimised, shown again, and then Quit. Moving or dropping a step changes
// what the next click does, because activating the item hides a window in front but brings back a
// minimised one.
TEST_F(TrayTest, TheItemComesWithEachTrayAndItsMenuShowsHidesAndQuits) {
  ASSERT_TRUE(start_host());
  auto app = start_app();
  ASSERT_TRUE(app);
  // The program can be up before its item has reached the tray, so the log is polled first. The
  // exact comparison that follows then also fails if the item was registered twice.
  ASSERT_TRUE(eventually([&] { return !logged("registered").empty(); }))
      << read_file(log) << app->standard_error();
  EXPECT_EQ(logged("registered"), std::vector<std::string>{item_name(*app) + "\t" + kMainItem});
  EXPECT_EQ(as_host({"props", item_name(*app), kMainItem}),
            "Id=com.norvane.quillmoor\nTitle=Quillmoor\nStatus=Active\n"
            "IconName=com.norvane.quillmoor\nToolTip=Quillmoor\nIconPixmaps=1\n");

  // A tray that starts anew hears of the item again.
  stop_host();
  ASSERT_TRUE(start_host());
  // One line is expected, not two, because the log read here holds just what the new host has
  // heard.
  ASSERT_TRUE(eventually([&] { return logged("registered").size() == 1; })) << read_file(log);
  EXPECT_EQ(logged("registered")[0], item_name(*app) + "\t" + kMainItem);

  // A click hides the window in front, and shows it again.
  desktop->xdotool({"windowactivate", "--sync", std::to_string(app->window())});
  // Both the first menu row and the effect of the click depend on the window being in front, so
  // the page has to report the focus before either is checked.
  ASSERT_TRUE(app->page_eventually("document.hasFocus()"));
  EXPECT_EQ(menu_of(*app), "Hide Quillmoor\nStart at login\tcheck=0\nQuit\n");
  ASSERT_TRUE(as_host({"activate", item_name(*app), kMainItem}));
  // Any state other than normal counts as hidden here, whereas the minimised case below waits for
  // iconic exactly.
  EXPECT_TRUE(eventually([&] { return desktop->wm_state(app->window()) != WmState::normal; }));
  EXPECT_EQ(menu_of(*app), "Show Quillmoor\nStart at login\tcheck=0\nQuit\n");
  // Showing is tried through the menu row here and through a click on the item further down, so
  // both ways back are covered.
  ASSERT_TRUE(as_host({"click", item_name(*app), kMainItem, "Show Quillmoor"}));
  EXPECT_TRUE(eventually([&] { return desktop->wm_state(app->window()) == WmState::normal; }));

  // A minimised window comes back to the front.
  desktop->xdotool({"windowminimize", "--sync", std::to_string(app->window())});
  // Without this wait the later check for the normal state could pass on the state from before the
  // minimising.
  ASSERT_TRUE(eventually([&] { return desktop->wm_state(app->window()) == WmState::iconic; }));
  ASSERT_TRUE(as_host({"activate", item_name(*app), kMainItem}));
  EXPECT_TRUE(eventually([&] { return desktop->wm_state(app->window()) == WmState::normal; }));

  ASSERT_TRUE(as_host({"click", item_name(*app), kMainItem, "Quit"}));
  auto status = app->wait_exit(15s);
  ASSERT_TRUE(status);
  EXPECT_EQ(*status, (ExitStatus{true, 0}));
}

// Follows a badge message from the frame through the host page and its set_badge command to the
// launcher update and the tray item. Messages are dropped at two points: malformed ones and those
// from other senders never become a command, and a command that repeats the current count causes
// no update.
TEST_F(TrayTest, EachChangeOfTheBadgeIsOneLauncherUpdateAndOtherMessagesNone) {
  ASSERT_TRUE(start_host());
  ASSERT_TRUE(start_remote());
  auto app = start_app();
  ASSERT_TRUE(app);
  ASSERT_TRUE(frame_loaded(*app));
  // The presence of openUrl shows that the host page's script has run. A message posted before its
  // listener exists would be lost, and the counts below would come out short.
  ASSERT_TRUE(app->page_eventually("typeof window.openUrl === 'function'"));
  ASSERT_TRUE(frame_ready());

  // From other origins, the right messages: a sandboxed frame inside the remote application
  // (an opaque origin), and the host page itself.
  in_frame(
      "const inner = document.createElement('iframe');"
      "inner.setAttribute('sandbox', 'allow-scripts');"
      "inner.srcdoc = '<script>top.postMessage({type: \"badge\", count: 77}, \"*\");"
      "top.postMessage({type: \"attention\"}, \"*\");</' + 'script>';"
      "document.body.appendChild(inner);"
      "await new Promise((r) => inner.onload = r);"
      "return true;");
  // Counts 77 and 66 appear nowhere else, so if either sender were heeded its number would show up
  // in the launcher's list.
  app->value("window.postMessage({type: 'badge', count: 66}, '*');");
  in_frame(
      "for (const m of [{type: 'badge', count: 3}, {type: 'badge', count: 3},"
      "                 {type: 'badge', count: '4'}, {type: 'badge', count: 3.5},"
      "                 {type: 'badge', count: -1}, {type: 'badge', count: 100000},"
      "                 {type: 'badge'}, {type: 'Badge', count: 5}, 'badge',"
      "                 {type: 'badge', count: 0}, {type: 'badge', count: 12}]) {"
      "  parent.postMessage(m, '*'); }"
      "return true;");
  // The last is the sentinel: what came before it has been handled once it has arrived.
  ASSERT_TRUE(eventually([&] {
    auto updates = launcher();
    return !updates.empty() && updates.back() == "12 visible";
  })) << read_file(log);
  // Of the eleven messages sent by the application four are valid: 3, 3, 0 and 12. They make four
  // set_badge commands but three updates, since the second 3 changes nothing. The absence of
  // request_attention from the counts also shows that the sandboxed frame's attention message was
  // ignored.
  EXPECT_EQ(launcher(), (std::vector<std::string>{"3 visible", "0 hidden", "12 visible"}));
  EXPECT_EQ(app->command_counts(), (Json{{"set_badge", 4}}));
  // The tray item carries the count as well: its status was Active and its tooltip the program's
  // name while there was no badge.
  auto props = as_host({"props", item_name(*app), kMainItem});
  ASSERT_TRUE(props);
  EXPECT_NE(props->find("Status=NeedsAttention\n"), std::string::npos) << *props;
  EXPECT_NE(props->find("ToolTip=12 unread\n"), std::string::npos) << *props;

  // A dock that starts anew is told the count, once.
  stop_host();
  ASSERT_TRUE(start_host(false, true));
  ASSERT_TRUE(eventually([&] { return !launcher().empty(); })) << read_file(log);
  // The new count serves as a marker: had 12 been sent twice to the new dock, the second one would
  // stand in the list before or in place of 13.
  in_frame("parent.postMessage({type: 'badge', count: 13}, '*'); return true;");
  ASSERT_TRUE(eventually([&] { return launcher().size() == 2; })) << read_file(log);
  EXPECT_EQ(launcher(), (std::vector<std::string>{"12 visible", "13 visible"}));
}

TEST_F(TrayTest, AttentionMarksTheWindowAndTheLauncherUntilTheWindowHasTheFocus) {
  ASSERT_TRUE(start_host(false, true));
  ASSERT_TRUE(start_remote());
  auto app = start_app();
  ASSERT_TRUE(app);
  ASSERT_TRUE(frame_loaded(*app));
  ASSERT_TRUE(app->page_eventually("typeof window.openUrl === 'function'"));
  ASSERT_TRUE(frame_ready());

  // Minimising takes the focus from the window, so the request stays pending until the window is
  // activated below.
  desktop->xdotool({"windowminimize", "--sync", std::to_string(app->window())});
  ASSERT_TRUE(eventually([&] { return desktop->wm_state(app->window()) == WmState::iconic; }));
  in_frame("parent.postMessage({type: 'attention'}, '*'); return true;");
  ASSERT_TRUE(eventually([&] { return launcher().size() == 1; })) << read_file(log);
  // No badge has been set, so the count is 0 and hidden, and the urgent mark travels in the same
  // update as the count.
  EXPECT_EQ(launcher(), (std::vector<std::string>{"0 hidden urgent"}));
  EXPECT_TRUE(desktop->urgent(app->window()));
  EXPECT_EQ(app->command_counts(), (Json{{"request_attention", 1}}));

  desktop->xdotool({"windowactivate", "--sync", std::to_string(app->window())});
  // No message is sent between the two updates; gaining the focus alone withdraws the request. The
  // window's own urgency is then read without polling, so it has to be cleared by the time the
  // launcher update is logged.
  ASSERT_TRUE(eventually([&] { return launcher().size() == 2; })) << read_file(log);
  EXPECT_EQ(launcher().back(), "0 hidden");
  EXPECT_FALSE(desktop->urgent(app->window()));
}

TEST_F(TrayTest, HelloIsAnsweredOnceToTheRemoteApplication) {
  ASSERT_TRUE(start_remote());
  auto app = start_app();
  ASSERT_TRUE(app);
  ASSERT_TRUE(frame_loaded(*app));
  ASSERT_TRUE(app->page_eventually("typeof window.openUrl === 'function'"));
  ASSERT_TRUE(frame_ready());

  // The listener is added before the hello is posted, so the answer cannot arrive unheard.
  in_frame(
      "window.heard = [];"
      "window.addEventListener('message', (e) => heard.push(e.data));"
      "parent.postMessage({type: 'hello'}, '*');"
      "while (heard.length === 0) await new Promise((r) => setTimeout(r, 20));"
      "return true;");
  // Both listeners of the host page have seen the hello by now; what follows the host page's own
  // message has been sent after any second answer.
  app->value("document.getElementById('app-frame').contentWindow.postMessage('sentinel', '*');");
  auto heard = in_frame(
      "while (!heard.includes('sentinel')) await new Promise((r) => setTimeout(r, 20));"
      "return heard;");
  // The whole list is compared, so a second answer would show up before the sentinel. The order of
  // the message names counts too, as JSON arrays are ordered.
  EXPECT_EQ(heard["value"],
            Json::array({Json{{"type", "quillmoor"},
                              {"version", 1},
                              {"messages",
                               {"close", "minimize", "openUrl", "badge", "attention", "hello"}}},
                         "sentinel"}));
  // The host page answers by itself: a hello causes no command to the program.
  EXPECT_EQ(app->command_counts(), Json::object());
}

TEST_F(TrayTest, WithoutATrayOrASessionBusTheProgramRunsAsBefore) {
  // The remote application is there: a failure to load it is a line of its own.
  ASSERT_TRUE(start_remote());
  for (bool bus : {true, false}) {
    SCOPED_TRACE(bus ? "a bus without a tray or a dock" : "no session bus");
    AppOptions options;
    // Nothing in this test creates a socket at that path, so connecting to the bus fails.
    if (!bus) options.env["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + desktop->dir().file("none");
    auto app = start_app(options);
    ASSERT_TRUE(app);
    // Both commands succeed with null even though there is nobody to show a badge or a request,
    // and a bad argument is still refused with its reason.
    EXPECT_EQ(app->value("return await quillmoor.invoke('set_badge', {count: 5});"), nullptr);
    EXPECT_EQ(app->value("return await quillmoor.invoke('request_attention');"), nullptr);
    EXPECT_EQ(app->eval("return await quillmoor.invoke('set_badge', {count: 1.5});"),
              (Json{{"ok", false},
                    {"value",
                     "invalid args `count` for command `set_badge`: expected an integer "
                     "from 0 to 99999"}}));
    app->value("closeApp();");
    // Standard error is read after the exit, so lines printed during shutdown are checked as well.
    auto status = app->wait_exit(15s);
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, (ExitStatus{true, 0}));
    // Without a bus, GTK and WebKit say so as they always have; nothing else is printed.
    for (const auto& line : lines_of(app->standard_error())) {
      const bool about_the_bus = line.find("connect to bus") != std::string::npos ||
                                 line.find("acquire session bus") != std::string::npos ||
                                 line.find("connect to a11y bus") != std::string::npos;
      // Complaints about the bus are accepted in the round without one; with a bus the same lines
      // fail the test.
      EXPECT_TRUE(line.empty() || (!bus && about_the_bus)) << line;
    }
  }
}

TEST_F(TrayTest, APagesTrayIconAndContextMenu) {
  auto app = start_with_tray();
  ASSERT_TRUE(app);
  // The listeners come first so that no event is missed. The menu is kept on window because the
  // script's constants are gone when the later popup call needs it. The icon is 4 by 4 pixels of 4
  // channels, hence 64 values.
  ASSERT_EQ(app->value(R"(
      window.heard = [];
      const note = (e) => heard.push(e.payload);
      await quillmoor.event.listen('menu-event', note);
      await quillmoor.event.listen('tray-event', note);
      const p = (m, c, a) => quillmoor.invoke(`plugin:${m}|${c}`, a);
      const [open] = await p('menu', 'new', {kind: 'MenuItem',
          options: {id: 'open', text: 'Open', accelerator: 'Ctrl+O'}});
      const [wrap] = await p('menu', 'new', {kind: 'Check', options: {id: 'wrap', text: 'Wrap'}});
      const [menu] = await p('menu', 'new', {kind: 'Menu', options: {items: [open, wrap]}});
      window.menu = menu;
      const pixels = new Array(4 * 4 * 4).fill(200);
      const icon = await p('image', 'new', {rgba: pixels, width: 4, height: 4});
      const [tray, id] = await p('tray', 'new',
          {options: {id: 'page-tray', icon, menu, tooltip: 'From the page'}});
      return id;)"),
            "page-tray");
  // The program's own item is the first, so the page's icon is the second, which its path repeats.
  const auto item = registered_item(2);
  ASSERT_TRUE(item);
  const auto& [name, path] = *item;
  EXPECT_EQ(path, "/StatusNotifierItem/2");
  EXPECT_EQ(as_host({"layout", name, path}), "Open\nWrap\tcheck=0\n");
  // The order of these two calls fixes the order in heard: the menu event first, then the tray
  // event. The payload already holds the toggled state, and the layout read afterwards shows that
  // the menu kept it.
  ASSERT_TRUE(as_host({"click", name, path, "Wrap"}));
  ASSERT_TRUE(as_host({"activate", name, path}));
  ASSERT_TRUE(app->page_eventually("heard.length === 2"));
  EXPECT_EQ(
      app->value("return heard;"),
      Json::array(
          {Json{{"id", "wrap"}, {"checked", true}},
           Json{{"id", "page-tray"}, {"type", "Click"}, {"position", {{"x", 10}, {"y", 20}}}}}));
  EXPECT_EQ(as_host({"layout", name, path}), "Open\nWrap\tcheck=1\n");

  // The same menu at the pointer, over the window.
  desktop->xdotool({"windowactivate", "--sync", std::to_string(app->window())});
  Rect at = desktop->frame_geometry(app->window());
  const int x = at.x + 300, y = at.y + 200;
  desktop->xdotool({"mousemove", "--sync", std::to_string(x), std::to_string(y)});
  // Popups are compared with the number mapped beforehand, not with zero, both when the menu opens
  // and when it closes.
  const int popups = desktop->mapped_popups();
  app->value("await quillmoor.invoke('plugin:menu|popup', {rid: menu});");
  // A click sent before the menu is mapped would land on the page beneath it.
  ASSERT_TRUE(eventually([&] { return desktop->mapped_popups() > popups; }));
  if (const char* shot = std::getenv("QUILLMOOR_TRAY_SCREENSHOT")) desktop->save_screenshot(shot);
  // The menu opens at the pointer, so a point 30 right and 20 down falls on its first row, Open.
  // That is a plain entry, so its payload has an id but no checked field.
  desktop->xdotool({"mousemove", std::to_string(x + 30), std::to_string(y + 20), "click", "1"});
  ASSERT_TRUE(app->page_eventually("heard.length === 3")) << app->value("return heard;");
  EXPECT_EQ(app->value("return heard[2];"), (Json{{"id", "open"}}));
  EXPECT_TRUE(eventually([&] { return desktop->mapped_popups() == popups; }));
}

}  // namespace
}  // namespace quillmoor::test
