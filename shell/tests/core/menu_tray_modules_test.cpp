// The menu and tray modules on fake windows and a fake desktop: a page's calls in order with
// their answers, then what the desktop shows and what the page hears of the user's clicks.

#include <gtest/gtest.h>

#include <regex>

#include "module_harness.h"

namespace shell {
namespace {

using testing::Answer;
using testing::ModuleHarness;
using testing::rejected;
using testing::resolved;

// One step of a script: the calling window, the command key in the form plugin:module|command, its
// arguments and the exact answer. Answers carry resource ids, so a step is tied to what the steps
// before it created.
struct Call {
  const char* window;
  const char* key;
  Json args;
  Answer answer;
};

// Makes the calls in order against one harness, so later steps see what earlier ones changed. A
// wrong answer is reported without stopping and can bring further failures after it, so look at
// the first one.
void run_calls(ModuleHarness& run, const std::vector<Call>& calls) {
  for (const Call& c : calls) {
    SCOPED_TRACE(std::string(c.key) + " " + c.args.dump());
    EXPECT_EQ(run.call(c.window, c.key, c.args), c.answer);
  }
}

// The events a window's page heard, as "event payload".
std::vector<std::string> heard(const testing::FakeWindow& window) {
  std::vector<std::string> out;
  // Matches a script that calls a function stored on window, or an empty function if there is
  // none, with a number and a JSON message; the group captures the message. Scripts of another
  // shape are passed over below, so a change in how events are delivered would show here as
  // missing events.
  const std::regex call(R"(^\(window\[\"[^"]+\"\] \|\| \(\(\) => \{\}\)\)\(\d+, (.*)\);$)");
  for (const std::string& script : window.scripts()) {
    std::smatch m;
    if (!std::regex_match(script, m, call)) continue;
    const Json message = Json::parse(m[1].str());
    // The payload is compared as dumped text: expected strings must have no spaces and must keep
    // the dump's key order, for instance checked before id.
    out.push_back(message["event"].get<std::string>() + " " + message["payload"].dump());
  }
  return out;
}

// Ends the refusals of calls about menu bars. Callers wrap the beginning in std::string because
// two character pointers cannot be added.
constexpr const char* kNoMenuBar =
    " is not available on this desktop: its windows have no menu bar";

// Gives each test a fresh harness whose main window already holds menu 1 with the items 2, 3, 4
// and 6. The next resource made gets 7, and the tests use these numbers literally.
class MenuTrayModulesTest : public ::testing::Test {
 protected:
  // The steps must stay in this order. Ids count up as resources are made, so an extra one in
  // between would shift the numbers used in the tests below, and submenu 6 can take item 5 because
  // that exists by then. The separator is given no id of its own and answers with its number as
  // text, "4".
  void SetUp() override {
    // Counts instead of quitting, so a test can tell that a Quit item reached the hook exactly
    // once.
    run.modules().set_quit([this] { ++quits; });
    // rid 1 the menu; 2 to 6 its items, 5 inside submenu 6; their desktop numbers are the same.
    run_calls(
        run,
        {
            {"main",
             "plugin:menu|new",
             {{"kind", "Menu"}, {"options", {{"id", "tray-menu"}}}},
             resolved(Json::array({1, "tray-menu"}))},
            {"main",
             "plugin:menu|new",
             {{"kind", "MenuItem"},
              {"options", {{"id", "open"}, {"text", "Open"}, {"accelerator", "CmdOrCtrl+O"}}}},
             resolved(Json::array({2, "open"}))},
            {"main",
             "plugin:menu|new",
             {{"kind", "Check"},
              {"options", {{"id", "wrap"}, {"text", "Wrap"}, {"checked", true}}}},
             resolved(Json::array({3, "wrap"}))},
            {"main",
             "plugin:menu|new",
             {{"kind", "Predefined"}, {"options", {{"item", "Separator"}}}},
             resolved(Json::array({4, "4"}))},
            {"main",
             "plugin:menu|new",
             {{"kind", "MenuItem"}, {"options", {{"id", "deep"}, {"text", "Deep"}}}},
             resolved(Json::array({5, "deep"}))},
            {"main",
             "plugin:menu|new",
             {{"kind", "Submenu"}, {"options", {{"id", "more"}, {"text", "More"}, {"items", {5}}}}},
             resolved(Json::array({6, "more"}))},
            {"main",
             "plugin:menu|append",
             {{"rid", 1}, {"items", {2, 3, 4, 6}}},
             resolved(nullptr)},
        });
  }

  // Subscribes main to an event and gives back the parsed answer, or a null Json if the call was
  // refused. The check is EXPECT_TRUE because the ASSERT macros return without a value and so
  // cannot be used in a function that returns one.
  Json listen(const char* event, int handler) {
    auto answer =
        run.call("main", "plugin:event|listen", Json{{"event", event}, {"handler", handler}});
    EXPECT_TRUE(answer.ok) << answer;
    return answer.ok ? Json::parse(answer.json) : Json();
  }

  ModuleHarness run;
  int quits = 0;
};

// Removing an item takes it out of the menu but keeps the resource, which is why 4 can be put back
// by its rid. Lookup by id goes down into submenus: deep is found as 5, though menu 1 holds it
// only through 6. Looking up or removing what is not in the menu answers null, while a wrong
// argument or kind of item is rejected.
TEST_F(MenuTrayModulesTest, MenusAnswerEachCallOrSayWhyNot) {
  // The order of menu 1 through these steps, with positions counted from zero: 2, 3, 4, 6 at
  // first; remove_at 2 takes out 4; prepend gives 4, 2, 3, 6; remove leaves 2, 3, 6, and a second
  // remove finds nothing; insert at 1 gives 2, 4, 3, 6. With four items, position 9 is out of
  // range.
  run_calls(
      run,
      {
          {"main", "plugin:menu|items", {{"rid", 1}}, resolved(Json::array({2, 3, 4, 6}))},
          {"main", "plugin:menu|get", {{"rid", 1}, {"id", "deep"}}, resolved(5)},
          {"main", "plugin:menu|get", {{"rid", 1}, {"id", "nope"}}, resolved(nullptr)},
          {"main", "plugin:menu|is_checked", {{"rid", 3}}, resolved(true)},
          {"main", "plugin:menu|set_checked", {{"rid", 3}, {"checked", false}}, resolved(nullptr)},
          {"main", "plugin:menu|is_checked", {{"rid", 3}}, resolved(false)},
          {"main", "plugin:menu|set_text", {{"rid", 2}, {"text", "Open…"}}, resolved(nullptr)},
          {"main", "plugin:menu|text", {{"rid", 2}}, resolved("Open…")},
          {"main", "plugin:menu|is_enabled", {{"rid", 2}}, resolved(true)},
          {"main", "plugin:menu|remove_at", {{"rid", 1}, {"position", 2}}, resolved(4)},
          {"main", "plugin:menu|prepend", {{"rid", 1}, {"items", {4}}}, resolved(nullptr)},
          {"main", "plugin:menu|items", {{"rid", 1}}, resolved(Json::array({4, 2, 3, 6}))},
          {"main", "plugin:menu|remove", {{"rid", 1}, {"item", 4}}, resolved(4)},
          {"main", "plugin:menu|remove", {{"rid", 1}, {"item", 4}}, resolved(nullptr)},
          {"main",
           "plugin:menu|insert",
           {{"rid", 1}, {"items", {4}}, {"position", 1}},
           resolved(nullptr)},
          {"main", "plugin:menu|items", {{"rid", 1}}, resolved(Json::array({2, 4, 3, 6}))},
          {"main",
           "plugin:menu|set_accelerator",
           {{"rid", 2}, {"accelerator", nullptr}},
           resolved(nullptr)},

          // Mistakes.
          {"main",
           "plugin:menu|append",
           {{"rid", 1}, {"items", {2}}},
           rejected("item 2 is already in this menu")},
          {"main",
           "plugin:menu|append",
           {{"rid", 6}, {"items", {6}}},
           rejected("item 6 is already in this menu")},
          {"main",
           "plugin:menu|append",
           {{"rid", 6}, {"items", {1}}},
           rejected("a menu cannot be an item of another menu: use a submenu")},
          {"main",
           "plugin:menu|append",
           {{"rid", 2}, {"items", {5}}},
           rejected("the item is not a menu or a submenu")},
          {"main",
           "plugin:menu|append",
           {{"rid", 1}, {"items", {"x"}}},
           rejected("invalid args `items` for command `append`: expected an array of rids")},
          {"main",
           "plugin:menu|insert",
           {{"rid", 1}, {"items", {5}}, {"position", 9}},
           rejected("invalid args `position` for command `insert`: out of range")},
          {"main",
           "plugin:menu|is_checked",
           {{"rid", 2}},
           rejected("the item is not a check item")},
          {"main",
           "plugin:menu|set_text",
           {{"rid", 4}, {"text", "x"}},
           rejected("a separator has no text")},
          {"main",
           "plugin:menu|set_enabled",
           {{"rid", 2}, {"enabled", "yes"}},
           rejected("invalid args `enabled` for command `set_enabled`: expected a boolean")},
          {"main",
           "plugin:menu|set_accelerator",
           {{"rid", 2}, {"accelerator", "Hyper+O"}},
           rejected("invalid accelerator `Hyper+O`")},
          {"main",
           "plugin:menu|set_icon",
           {{"rid", 2}, {"icon", 3}},
           rejected("image 3 not found")},
          {"main",
           "plugin:menu|new",
           {{"kind", "Bar"}},
           rejected(
               "invalid args `kind` for command `new`: expected Menu, MenuItem, Submenu, Check, "
               "Icon or Predefined")},
          {"main",
           "plugin:menu|new",
           {{"kind", "Predefined"}, {"options", {{"item", "About"}}}},
           rejected("the predefined item `About` is not available on this desktop: only Separator "
                    "and Quit are")},
          {"main",
           "plugin:menu|popup",
           {{"rid", 1}, {"at", {{"x", "a"}}}},
           rejected("invalid args `at` for command `popup`: expected {x, y}")},
          {"main",
           "plugin:menu|popup",
           {{"rid", 2}},
           rejected("the item is not a menu or a submenu")},
          // Another window's page holds none of them.
          {"other", "plugin:menu|text", {{"rid", 2}}, rejected("resource not found")},

          // What a Linux desktop does not have.
          {"main", "plugin:menu|create_default", Json::object(),
           rejected(std::string("the default menu bar") + kNoMenuBar)},
          {"main",
           "plugin:menu|set_as_app_menu",
           {{"rid", 1}},
           rejected(std::string("an application menu") + kNoMenuBar)},
          {"main",
           "plugin:menu|set_as_window_menu",
           {{"rid", 1}},
           rejected(std::string("a window menu") + kNoMenuBar)},
          {"main",
           "plugin:menu|set_as_window_list_menu",
           {{"rid", 1}},
           rejected(std::string("the window list menu") + kNoMenuBar)},
          {"main",
           "plugin:menu|set_as_help_menu",
           {{"rid", 1}},
           rejected(std::string("the help menu") + kNoMenuBar)},
      });
}

TEST_F(MenuTrayModulesTest, TrayIconsShowTheirMenuAndThePageHearsTheClicks) {
  // The icon takes 7, the next number after the menu's items, since menus and tray icons draw from
  // one count. Its id is known to the window that made it: other gets null for main-tray. A
  // refused new uses up no number, as the icon made for other further down still gets 8.
  run_calls(
      run,
      {
          {"main",
           "plugin:tray|new",
           {{"options", {{"id", "main-tray"}, {"tooltip", "Hi"}, {"title", "T"}, {"menu", 1}}}},
           resolved(Json::array({7, "main-tray"}))},
          {"main",
           "plugin:tray|new",
           {{"options", {{"id", "main-tray"}}}},
           rejected("a tray icon with the id `main-tray` exists already")},
          {"main", "plugin:tray|get_by_id", {{"id", "main-tray"}}, resolved(7)},
          {"other", "plugin:tray|get_by_id", {{"id", "main-tray"}}, resolved(nullptr)},
          {"main",
           "plugin:tray|set_tooltip",
           {{"rid", 7}, {"tooltip", nullptr}},
           resolved(nullptr)},
          {"main",
           "plugin:tray|set_menu_on_left_click",
           {{"rid", 7}, {"on_left", true}},
           resolved(nullptr)},
          {"main",
           "plugin:tray|set_icon",
           {{"rid", 7}, {"icon", 2}},
           rejected("image 2 not found")},
          {"main",
           "plugin:tray|set_menu",
           {{"rid", 7}, {"menu", 2}},
           rejected("the item is not a menu or a submenu")},
          {"main",
           "plugin:tray|set_visible",
           {{"rid", 7}},
           rejected("invalid args `visible` for command `set_visible`: missing")},
          {"main",
           "plugin:tray|set_icon_symbolic",
           {{"rid", 7}, {"symbolic", true}},
           rejected("template icons are not available on this desktop")},
          {"main",
           "plugin:tray|new",
           {{"options", {{"iconAsTemplate", true}}}},
           rejected("template icons are not available on this desktop")},
          {"main",
           "plugin:tray|set_icon_folder",
           {{"rid", 7}, {"path", "/usr/share/icons"}},
           rejected(
               "an icon folder is not used on this desktop: a page's tray icon shows its image")},
      });
  // Three steps asked for a new icon and two were refused, so the desktop must have seen one. The
  // check is fatal because the next line indexes the list.
  ASSERT_EQ(run.desktop().trays.size(), 1u);
  auto& tray = *run.desktop().trays[0];
  EXPECT_EQ(tray.state.title, "T");
  // The tooltip began as Hi; setting it to null leaves an empty string.
  EXPECT_EQ(tray.state.tooltip, "");
  EXPECT_TRUE(tray.state.menu_on_primary_click);
  // The icon was given menu 1 by rid and carries its entries in menu order: 2, 3, 4, 6. The
  // submenu's own item sits under it as a child, not in this list.
  ASSERT_EQ(tray.state.menu.size(), 4u);
  EXPECT_EQ(tray.state.menu[0].text, "Open");
  // CmdOrCtrl+O arrives as the Control modifier and a lower-case key.
  EXPECT_EQ(tray.state.menu[0].accelerator, (Accelerator{{"Control"}, "o"}));
  EXPECT_EQ(tray.state.menu[1].kind, MenuEntry::Kind::check);
  EXPECT_TRUE(tray.state.menu[1].checked);
  EXPECT_EQ(tray.state.menu[2].kind, MenuEntry::Kind::separator);
  ASSERT_EQ(tray.state.menu[3].children.size(), 1u);
  EXPECT_EQ(tray.state.menu[3].children[0].text, "Deep");

  listen("menu-event", 1);
  listen("tray-event", 2);
  tray.events.chosen(3);  // the check item: it toggles, and the menu shows it
  // The item was made with checked true, so one choice turns it off, and the event carries the new
  // value, not the old.
  EXPECT_FALSE(tray.state.menu[1].checked);
  tray.events.chosen(5);
  tray.events.activated(5, 6);
  // A change to the menu reaches the tray icon that shows it; a disabled item is not heard.
  run_calls(
      run,
      {{"main", "plugin:menu|set_enabled", {{"rid", 2}, {"enabled", false}}, resolved(nullptr)}});
  EXPECT_FALSE(tray.state.menu[0].enabled);
  tray.events.chosen(2);
  tray.events.chosen(99);
  // Five user actions yield three events, in the order they happened: the disabled item 2 and the
  // unknown number 99 add nothing. The check item's payload has a checked field, which the plain
  // item's lacks.
  EXPECT_EQ(heard(*run.find("main")),
            (std::vector<std::string>{
                R"(menu-event {"checked":false,"id":"wrap"})", R"(menu-event {"id":"deep"})",
                R"(tray-event {"id":"main-tray","position":{"x":5,"y":6},"type":"Click"})"}));
  EXPECT_TRUE(heard(*run.find("other")).empty());

  run_calls(run, {{"main", "plugin:tray|remove_by_id", {{"id", "main-tray"}}, resolved(nullptr)},
                  {"main", "plugin:tray|get_by_id", {{"id", "main-tray"}}, resolved(nullptr)}});
  // The fake desktop keeps the entry of a removed icon and marks it as no longer alive, so the
  // reference taken earlier can still be read. For the same reason the second icon is found at
  // index 1 below.
  EXPECT_FALSE(tray.alive);

  // A tray icon goes with the window whose page made it.
  run_calls(run,
            {{"other", "plugin:tray|new", Json::object(), resolved(Json::array({8, "tray-8"}))}});
  run.close("other");
  EXPECT_FALSE(run.desktop().trays.at(1)->alive);
}

// The refusals follow what the backend declares its desktop cannot do: a desktop that declares
// nothing gets no word of a missing menu bar or mask, though this shell has neither to offer.
TEST_F(MenuTrayModulesTest, TheDesktopsDeclarationWordsTheRefusals) {
  // The declaration is read when a call is made, not once at the start: clearing it after SetUp
  // still changes the words.
  run.desktop().unsupported.clear();
  run_calls(run, {
                     {"main", "plugin:menu|create_default", Json::object(),
                      rejected("the default menu bar is not carried out by this shell")},
                     {"main",
                      "plugin:tray|new",
                      {{"options", {{"iconAsTemplate", true}}}},
                      rejected("template icons are not carried out by this shell")},
                 });
  // With one feature declared, its own refusal changes and the menu bar keeps the general words.
  // The rid given below is 1, which is the menu and no tray icon, so the answer shows that the
  // missing feature is reported ahead of the wrong kind of resource.
  run.desktop().unsupported = {DesktopFeature::template_icons};
  run_calls(run, {
                     {"main", "plugin:menu|create_default", Json::object(),
                      rejected("the default menu bar is not carried out by this shell")},
                     {"main",
                      "plugin:tray|set_icon_symbolic",
                      {{"rid", 1}, {"symbolic", true}},
                      rejected("template icons are not available on this desktop")},
                 });
}

// Four tray icons a window: the fifth is refused until one goes, and another window has its own.
TEST_F(MenuTrayModulesTest, AWindowHoldsAtMostFourTrayIcons) {
  const Answer over = rejected("too many tray icons: at most 4 for a window");
  // Here main fills up with 7, 8, 9 and 10, and the two refusals use up no number, so other gets
  // 11. Removing last frees one place, which 12 takes; the number 10 is not used again. The
  // refusal after that shows main is full once more.
  run_calls(
      run, {
               {"main", "plugin:tray|new", Json::object(), resolved(Json::array({7, "tray-7"}))},
               {"main", "plugin:tray|new", Json::object(), resolved(Json::array({8, "tray-8"}))},
               {"main", "plugin:tray|new", Json::object(), resolved(Json::array({9, "tray-9"}))},
               {"main",
                "plugin:tray|new",
                {{"options", {{"id", "last"}}}},
                resolved(Json::array({10, "last"}))},
               {"main", "plugin:tray|new", Json::object(), over},
               {"main", "plugin:tray|new", {{"options", {{"id", "x"}}}}, over},
               {"other", "plugin:tray|new", Json::object(), resolved(Json::array({11, "tray-11"}))},
               {"main", "plugin:tray|remove_by_id", {{"id", "last"}}, resolved(nullptr)},
               {"main", "plugin:tray|new", Json::object(), resolved(Json::array({12, "tray-12"}))},
               {"main", "plugin:tray|new", Json::object(), over},
           });
  // Icons 7 to 12 make six: the removed one stays in the list, and the three refused calls must
  // not have added to it.
  EXPECT_EQ(run.desktop().trays.size(), 6u) << "a refused icon reached the desktop";
}

TEST_F(MenuTrayModulesTest, APopupAtThePointerOrAPlaceAndAPredefinedQuit) {
  listen("menu-event", 1);
  run_calls(run, {
                     {"main",
                      "plugin:menu|popup",
                      {{"rid", 1}, {"at", {{"x", 10}, {"y", 20.5}}}},
                      resolved(nullptr)},
                 });
  auto window = run.find("main");
  ASSERT_TRUE(window->popup_at);
  EXPECT_EQ(window->popup_at->x, 10);
  EXPECT_EQ(window->popup_at->y, 20.5);
  EXPECT_EQ(window->popup.size(), 4u);
  // Item 5 lies inside submenu 6, and choosing it is reported just as for a top-level item.
  window->popup_chosen(5);
  run_calls(run, {{"main", "plugin:menu|popup", {{"rid", 6}}, resolved(nullptr)}});
  EXPECT_FALSE(window->popup_at);      // at the pointer
  window->popup_chosen(std::nullopt);  // closed without a choice
  // The second popup closed with no choice, so the one event is still that of the first.
  EXPECT_EQ(heard(*window), (std::vector<std::string>{R"(menu-event {"id":"deep"})"}));

  run_calls(run,
            {
                {"main",
                 "plugin:menu|new",
                 {{"kind", "Predefined"}, {"options", {{"item", "Quit"}}}},
                 resolved(Json::array({7, "7"}))},
                {"main", "plugin:menu|append", {{"rid", 1}, {"items", {7}}}, resolved(nullptr)},
                {"main", "plugin:menu|popup", {{"rid", 1}}, resolved(nullptr)},
            });
  // The item was given no text, so the label comes from the shell; it is last because it was
  // appended.
  EXPECT_EQ(window->popup.back().text, "Quit");
  window->popup_chosen(7);
  EXPECT_EQ(quits, 1);
}

}  // namespace
}  // namespace shell
