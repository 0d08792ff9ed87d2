// Menus as the desktop's menu protocol carries them.

#include "shell/linux/dbus_menu_layout.h"

#include <gtest/gtest.h>

namespace shell::linux_desktop {
namespace {

using Properties = std::vector<std::pair<std::string, MenuProperty>>;

// Fields not passed here keep MenuEntry's defaults, so a case below sets just what it is about.
MenuEntry entry(MenuEntry::Kind kind, std::int32_t id, std::string text) {
  MenuEntry e;
  e.kind = kind;
  e.id = id;
  e.text = std::move(text);
  return e;
}

TEST(MenuLayout, EachKindOfEntryWithOnlyTheProtocolsNonDefaults) {
  using K = MenuEntry::Kind;
  // A lone underscore marks the access key in the menu protocol, so a literal one has to come out
  // doubled: "Save_as" becomes "Save__as".
  MenuEntry disabled = entry(K::item, 2, "Save_as");
  disabled.enabled = false;
  disabled.accelerator = Accelerator{{"Control", "Shift"}, "s"};
  MenuEntry check = entry(K::check, 3, "Wrap");
  check.checked = true;
  MenuEntry submenu = entry(K::submenu, 5, "More");
  submenu.children = {entry(K::item, 6, "Deep")};

  // The separator is given a text on purpose: the expected properties hold its type and no label.
  const MenuLayoutNode root = menu_layout(
      {entry(K::item, 1, "Open"), disabled, check, entry(K::separator, 4, "ignored"), submenu});

  EXPECT_EQ(root.id, 0);
  EXPECT_EQ(root.properties, (Properties{{"children-display", std::string("submenu")}}));
  // An assertion, since the loop below indexes the children up to 4 and must not run on a shorter
  // list.
  ASSERT_EQ(root.children.size(), 5u);
  const struct {
    std::int32_t id;
    // Compared as a whole and in order, so a property sent at its default, such as "enabled" true,
    // fails the test just as a missing one does.
    Properties properties;
  } expected[] = {
      {1, {{"label", std::string("Open")}}},
      {2,
       {{"label", std::string("Save__as")},
        {"enabled", false},
        {"shortcut", std::vector<std::vector<std::string>>{{"Control", "Shift", "s"}}}}},
      {3,
       {{"label", std::string("Wrap")},
        {"toggle-type", std::string("checkmark")},
        {"toggle-state", std::int32_t{1}}}},
      {4, {{"type", std::string("separator")}}},
      {5, {{"label", std::string("More")}, {"children-display", std::string("submenu")}}},
  };
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(root.children[i].id, expected[i].id);
    EXPECT_EQ(root.children[i].properties, expected[i].properties);
  }
  ASSERT_EQ(root.children[4].children.size(), 1u);
  EXPECT_EQ(root.children[4].children[0].id, 6);
  EXPECT_TRUE(root.children[0].children.empty());
  // An empty menu still gives a root node, with no children.
  EXPECT_TRUE(menu_layout({}).children.empty());
}

}  // namespace
}  // namespace shell::linux_desktop
