// Where the web data goes: one rule with the app_data folder of the path module.

#include "shell/backend/web_data_paths.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "modules/user_folders.h"

namespace shell {
namespace {

FolderEnvironment environment(std::map<std::string, std::string> variables) {
  FolderEnvironment env;
  env.variable = [variables](std::string_view name) -> std::optional<std::string> {
    auto it = variables.find(std::string(name));
    if (it == variables.end()) return std::nullopt;
    return it->second;
  };
  env.home = "/home/u";
  env.identifier = "org.example.app";
  return env;
}

TEST(WebDataPaths, TheDataFolderIsTheAppDataFolder) {
  struct Case {
    std::map<std::string, std::string> variables;
    const char* data;
    const char* cache;
  } cases[] = {
      {{}, "/home/u/.local/share/org.example.app", "/home/u/.cache/org.example.app"},
      {{{"XDG_DATA_HOME", "/d/"}, {"XDG_CACHE_HOME", "/c"}},
       "/d/org.example.app",
       "/c/org.example.app"},
      // A relative base is ignored, by the convention.
      {{{"XDG_DATA_HOME", "rel"}},
       "/home/u/.local/share/org.example.app",
       "/home/u/.cache/org.example.app"},
  };
  for (const auto& c : cases) {
    const auto env = environment(c.variables);
    const auto paths = web_data_paths(env);
    EXPECT_EQ(paths.data, c.data);
    EXPECT_EQ(paths.data, user_folder("app_data", env).value());
    EXPECT_EQ(paths.cache, c.cache);
    EXPECT_EQ(paths.cookies, std::string(c.data) + "/cookies.sqlite");
    EXPECT_EQ(paths.remembered, std::string(c.data) + "/remembered.json");
  }
}

TEST(WebDataPaths, TheFirstWindowSaysWhetherTheSessionIsPrivate) {
  Context context;
  EXPECT_FALSE(private_session(context));
  WindowSettings first, second;
  second.private_browsing = true;
  context.windows = {first, second};
  EXPECT_FALSE(private_session(context));
  context.windows.front().private_browsing = true;
  EXPECT_TRUE(private_session(context));
}

}  // namespace
}  // namespace shell
