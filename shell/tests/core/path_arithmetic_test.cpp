// Path arithmetic and the user's folders: pure functions, one table per rule.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "modules/path_arithmetic.h"
#include "modules/user_folders.h"

namespace shell {
namespace {

struct OneCase {
  std::string in, want;
};

TEST(PathArithmetic, Normalize) {
  const OneCase cases[] = {
      {"", "."},
      {"/foo/bar//baz/asdf/quux/..", "/foo/bar/baz/asdf"},
      {"./", "./"},
      {"a/./b/.", "a/b"},
      {"a/../..", ".."},
      {"a/../", "./"},
      {"a/b/../../../c", "../c"},
      {"../../a", "../../a"},
      {"/..", "/"},
      {"/../a/", "/a/"},
      {"//", "/"},
      {"a//b///", "a/b/"},
  };
  for (const auto& c : cases) EXPECT_EQ(paths::normalize(c.in), c.want) << c.in;
}

TEST(PathArithmetic, JoinAndResolve) {
  struct Case {
    std::vector<std::string> parts;
    std::string join, resolve;
  };
  const Case cases[] = {
      {{"/foo", "bar", "baz/asdf", "quux", ".."}, "/foo/bar/baz/asdf", "/foo/bar/baz/asdf"},
      {{}, ".", "/home/u"},
      {{"", ""}, ".", "/home/u"},
      {{"a", "", "b/"}, "a/b/", "/home/u/a/b"},
      {{"a", "/b"}, "a/b", "/b"},
      {{"/foo/bar", "./baz"}, "/foo/bar/baz", "/foo/bar/baz"},
      {{"/foo/bar", "/tmp/file/"}, "/foo/bar/tmp/file/", "/tmp/file"},
      {{"www", "static/png/", "../gif/x.gif"},
       "www/static/gif/x.gif",
       "/home/u/www/static/gif/x.gif"},
      {{"..", "..", ".."}, "../../..", "/"},
      {{"/"}, "/", "/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.parts));
    EXPECT_EQ(paths::join(c.parts), c.join);
    EXPECT_EQ(paths::resolve(c.parts, "/home/u"), c.resolve);
  }
}

TEST(PathArithmetic, DirnameBasenameExtnameIsAbsolute) {
  const OneCase dirnames[] = {
      {"/foo/bar/baz/asdf/quux", "/foo/bar/baz/asdf"},
      {"/a", "/"},
      {"a", "."},
      {"", "."},
      {"/", "/"},
      {"a/b/", "a"},
      {"/a//b", "/a"},
      {"//a", "/"},
  };
  for (const auto& c : dirnames) EXPECT_EQ(paths::dirname(c.in), c.want) << c.in;

  struct BaseCase {
    std::string path, ext, want;
  };
  const BaseCase basenames[] = {
      {"/foo/bar/quux.html", "", "quux.html"},
      {"/foo/bar/quux.html", ".html", "quux"},
      {"a.html", "a.html", "a.html"},  // never down to nothing
      {"file.txt", "txt", "file."},
      {"/a/b/", "", "b"},
      {"/", "", ""},
      {"", "", ""},
  };
  for (const auto& c : basenames) {
    EXPECT_EQ(paths::basename(c.path, c.ext), c.want) << c.path << " ext " << c.ext;
  }

  const OneCase extnames[] = {
      {"index.html", ".html"}, {"index.coffee.md", ".md"}, {"index.", "."}, {"index", ""},
      {".index", ""},          {".index.md", ".md"},       {"a/b.c/d", ""}, {"..", ""},
      {"/x/y.tar.gz/", ".gz"},
  };
  for (const auto& c : extnames) EXPECT_EQ(paths::extname(c.in), c.want) << c.in;

  for (const auto& [path, absolute] : std::map<std::string, bool>{
           {"/x", true}, {"//x", true}, {"x", false}, {"", false}, {"./x", false}}) {
    EXPECT_EQ(paths::is_absolute(path), absolute) << path;
  }
}

FolderEnvironment environment(std::map<std::string, std::string> variables,
                              std::map<SpecialFolder, std::string> special = {}) {
  FolderEnvironment env;
  env.variable = [variables](std::string_view name) -> std::optional<std::string> {
    auto it = variables.find(std::string(name));
    if (it == variables.end()) return std::nullopt;
    return it->second;
  };
  env.home = "/home/u";
  env.special = [special](SpecialFolder kind) -> std::optional<std::string> {
    auto it = special.find(kind);
    if (it == special.end()) return std::nullopt;
    return it->second;
  };
  env.identifier = "org.example.app";
  return env;
}

TEST(UserFolders, FollowTheBaseVariablesAndThePlatformsUserFolders) {
  const auto env = environment({{"XDG_CONFIG_HOME", "/cfg/"},
                                {"XDG_DATA_HOME", "relative/is/ignored"},
                                {"XDG_RUNTIME_DIR", "/run/user/1000"}},
                               {{SpecialFolder::download, "/home/u/Fetched/"},
                                {SpecialFolder::music, "/srv/music"},
                                {SpecialFolder::videos, "/home/u"}});
  const std::pair<std::string, std::string> found[] = {
      {"home", "/home/u"},
      {"config", "/cfg"},
      {"data", "/home/u/.local/share"},
      {"cache", "/home/u/.cache"},
      {"app_config", "/cfg/org.example.app"},
      {"app_data", "/home/u/.local/share/org.example.app"},
      {"app_cache", "/home/u/.cache/org.example.app"},
      {"download", "/home/u/Fetched"},
      {"music", "/srv/music"},
      {"videos", "/home/u"},
      {"desktop", "/home/u/Desktop"},  // not in the file: the conventional place
      {"runtime", "/run/user/1000"},
      {"temp", "/tmp"},
  };
  for (const auto& [name, want] : found) {
    auto folder = user_folder(name, env);
    ASSERT_TRUE(folder) << name << ": " << folder.error().text;
    EXPECT_EQ(folder.value(), want) << name;
  }
  for (const char* missing : {"pictures", "documents", "public", "templates", "bogus", ""}) {
    EXPECT_FALSE(user_folder(missing, env)) << missing;
  }
}

TEST(UserFolders, WithoutAnyFileOrVariables) {
  const auto env = environment({{"TMPDIR", "/var/tmp"}});
  EXPECT_EQ(user_folder("download", env).value(), "/home/u/Downloads");
  EXPECT_EQ(user_folder("temp", env).value(), "/var/tmp");
  EXPECT_EQ(user_folder("config", env).value(), "/home/u/.config");
  EXPECT_EQ(user_folder("runtime", env).error().text,
            "no runtime folder is set up for this session");
}

}  // namespace
}  // namespace shell
