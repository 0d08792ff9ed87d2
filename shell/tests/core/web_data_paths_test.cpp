// Where the web data goes: one rule with the app_data folder of the path module.

#include "shell/rules/web_data_paths.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "fake_platform.h"
#include "modules/user_folders.h"

namespace shell {
namespace {

TEST(WebDataPaths, TheDataFolderIsTheAppDataFolder) {
  struct Case {
    std::map<Folder, std::string> folders;
    const char* data;
    const char* cache;
  } cases[] = {
      {{{Folder::data, "/home/u/.local/share"}, {Folder::cache, "/home/u/.cache"}},
       "/home/u/.local/share/org.example.app",
       "/home/u/.cache/org.example.app"},
      {{{Folder::data, "/d/"}, {Folder::cache, "/c"}}, "/d/org.example.app", "/c/org.example.app"},
  };
  for (const auto& c : cases) {
    testing::FakePlatform platform;
    platform.folders = c.folders;
    // The identifier is appended as a folder name, with a single slash even when the base already
    // ends in one: /d/ gives /d/org.example.app.
    const auto paths = web_data_paths("org.example.app", platform);
    EXPECT_EQ(paths.data, c.data);
    // The path module must resolve app_data to the same folder; if one of the two rules changed
    // alone, they would point at different places.
    EXPECT_EQ(paths.data, user_folder("app_data", "org.example.app", platform).value());
    EXPECT_EQ(paths.cache, c.cache);
    EXPECT_EQ(paths.cookies, std::string(c.data) + "/cookies.sqlite");
    EXPECT_EQ(paths.remembered, std::string(c.data) + "/remembered.json");
  }
}

TEST(WebDataPaths, TheFirstWindowSaysWhetherTheSessionIsPrivate) {
  Context context;
  // Without windows there is no first one to ask, and the session is not private.
  EXPECT_FALSE(private_session(context));
  WindowSettings first, second;
  second.private_browsing = true;
  context.windows = {first, second};
  EXPECT_FALSE(private_session(context));
  // The list holds copies, so the change has to be made through it, not on first.
  context.windows.front().private_browsing = true;
  EXPECT_TRUE(private_session(context));
}

}  // namespace
}  // namespace shell
