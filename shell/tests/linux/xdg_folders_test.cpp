// The XDG conventions for the user's folders: the base variables, their places under home, and
// the user's own folders as the user-folder file has them.

#include "shell/linux/xdg_folders.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace shell::linux_desktop {
namespace {

// An environment answered from fixed maps, with home at /home/u, so the results don't depend on
// the machine. The lambdas hold their own copies of the maps, which lets them outlive the
// arguments. A missing key gives nothing, which is distinct from an empty value.
XdgEnvironment environment(std::map<std::string, std::string> variables,
                           std::map<Folder, std::string> user_dirs = {}) {
  XdgEnvironment env;
  env.variable = [variables](std::string_view name) -> std::optional<std::string> {
    auto it = variables.find(std::string(name));
    if (it == variables.end()) return std::nullopt;
    return it->second;
  };
  env.home = "/home/u";
  env.user_dirs = [user_dirs](Folder kind) -> std::optional<std::string> {
    auto it = user_dirs.find(kind);
    if (it == user_dirs.end()) return std::nullopt;
    return it->second;
  };
  return env;
}

TEST(XdgFolders, FollowTheBaseVariablesAndTheUserFolderFile) {
  // One absolute and one relative base, and the same for the user's folders. The trailing slashes
  // show that a path comes back as it was given: "/cfg/" stays "/cfg/".
  const auto env = environment({{"XDG_CONFIG_HOME", "/cfg/"},
                                {"XDG_DATA_HOME", "relative/is/ignored"},
                                {"XDG_CACHE_HOME", "/c"},
                                {"XDG_RUNTIME_DIR", "/run/user/1000"},
                                {"TMPDIR", "/var/tmp"}},
                               {{Folder::download, "/home/u/Fetched/"},
                                {Folder::music, "/srv/music"},
                                {Folder::pictures, "Pictures"}});
  const std::pair<Folder, std::optional<std::string>> cases[] = {
      {Folder::home, "/home/u"},
      {Folder::config, "/cfg/"},
      {Folder::data, "/home/u/.local/share"},  // a relative base is ignored, by the convention
      {Folder::cache, "/c"},
      {Folder::runtime, "/run/user/1000"},
      {Folder::temp, "/var/tmp"},
      {Folder::download, "/home/u/Fetched/"},
      {Folder::music, "/srv/music"},
      {Folder::pictures, std::nullopt},  // not absolute
      {Folder::desktop, std::nullopt},   // not in the file
      {Folder::templates, std::nullopt},
  };
  for (const auto& [kind, want] : cases) {
    EXPECT_EQ(xdg_folder(kind, env), want) << static_cast<int>(kind);
  }
}

TEST(XdgFolders, WithoutAnyFileOrVariables) {
  // Config, data and cache fall back to their places under home and temp to /tmp, while runtime
  // and download have no fallback and give nothing.
  const auto env = environment({});
  const std::pair<Folder, std::optional<std::string>> cases[] = {
      {Folder::config, "/home/u/.config"},
      {Folder::data, "/home/u/.local/share"},
      {Folder::cache, "/home/u/.cache"},
      {Folder::runtime, std::nullopt},
      {Folder::temp, "/tmp"},
      {Folder::download, std::nullopt},
  };
  for (const auto& [kind, want] : cases) {
    EXPECT_EQ(xdg_folder(kind, env), want) << static_cast<int>(kind);
  }
}

TEST(XdgFolders, TheProcessEnvironmentReadsTheVariablesAsTheyAreNow) {
  const char* saved = getenv("XDG_CACHE_HOME");
  // Copied before the first setenv, which may invalidate what getenv returned. After that the
  // pointer serves just to tell whether the variable was set.
  const std::string previous = saved ? saved : "";
  // Made before the variable is changed, so the checks below pass only if the lookup happens at
  // each call and not once here.
  const auto env = process_environment(nullptr);
  setenv("XDG_CACHE_HOME", "/var/cache-of-test", 1);
  EXPECT_EQ(xdg_folder(Folder::cache, env), "/var/cache-of-test");
  setenv("XDG_CACHE_HOME", "", 1);  // empty counts as unset
  EXPECT_EQ(xdg_folder(Folder::cache, env), env.home + "/.cache");
  EXPECT_EQ(xdg_folder(Folder::download, env), std::nullopt);  // no user folders given
  // Puts the variable back for the tests that run after this in the same process, keeping unset
  // apart from empty. The checks above are EXPECTs, so a failed one still gets here.
  if (saved) {
    setenv("XDG_CACHE_HOME", previous.c_str(), 1);
  } else {
    unsetenv("XDG_CACHE_HOME");
  }
}

}  // namespace
}  // namespace shell::linux_desktop
