// Start at login from the tray's menu: a check entry that says whether the program's autostart
// entry is there when the menu opens, and writes or removes it when chosen.

#include <filesystem>
#include <fstream>

#include "tray_fixture.h"

namespace quillmoor::test {
namespace {

TEST_F(TrayTest, TheTraysStartAtLoginEntryWritesAndRemovesTheAutostartEntry) {
  ASSERT_TRUE(start_host(true, false));
  auto app = start_app();
  ASSERT_TRUE(app);
  ASSERT_TRUE(eventually([&] { return !logged("registered").empty(); })) << read_file(log);
  const std::string entry = app->config_home() + "/autostart/com.norvane.quillmoor.desktop";
  const auto menu_says = [&](bool checked) {
    const auto menu = menu_of(*app);
    EXPECT_TRUE(menu) << app->standard_error();
    const std::string row = std::string("Start at login\tcheck=") + (checked ? "1" : "0") + "\n";
    return menu && menu->find(row) != std::string::npos;
  };
  const auto choose = [&] {
    return as_host({"click", item_name(*app), kMainItem, "Start at login"}).has_value();
  };
  const std::string ask = "return await quillmoor.invoke('plugin:app|start_at_login');";

  ASSERT_FALSE(std::filesystem::exists(entry));
  EXPECT_TRUE(menu_says(false));
  ASSERT_TRUE(choose());
  // The page's own question comes after the choice down the same bus: it has been carried out.
  EXPECT_EQ(app->value(ask), true);
  ASSERT_TRUE(std::filesystem::exists(entry));
  EXPECT_NE(read_file(entry).find("\" --autostart\n"), std::string::npos) << read_file(entry);
  EXPECT_TRUE(menu_says(true));

  ASSERT_TRUE(choose());
  EXPECT_EQ(app->value(ask), false);
  EXPECT_FALSE(std::filesystem::exists(entry));
  EXPECT_TRUE(menu_says(false));

  // Written behind the menu's back (by the page here): the menu tells the truth when it opens, and
  // choosing it then removes the entry rather than writing it again.
  EXPECT_EQ(app->value("return await quillmoor.invoke('plugin:app|set_start_at_login', "
                       "{enabled: true});"),
            nullptr);
  EXPECT_TRUE(menu_says(true));
  ASSERT_TRUE(choose());
  EXPECT_EQ(app->value(ask), false);
  EXPECT_FALSE(std::filesystem::exists(entry));

  // Removed by hand: the same.
  ASSERT_TRUE(choose());
  ASSERT_TRUE(std::filesystem::exists(entry));
  std::filesystem::remove(entry);
  EXPECT_TRUE(menu_says(false));
  EXPECT_TRUE(app->running());
}

}  // namespace
}  // namespace quillmoor::test
