// Path arithmetic and the user's folders: pure functions, one table per rule.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "fake_platform.h"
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
    SCOPED_TRACE(::testing::PrintToString(c.parts));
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

using testing::FakePlatform;

// What the platform has set up, with a home folder and the application's identifier.
FakePlatform platform(std::map<Folder, std::string> folders) {
  FakePlatform platform;
  platform.folders = std::move(folders);
  platform.folders.emplace(Folder::home, "/home/u");
  return platform;
}

TEST(UserFolders, ThePlatformsFoldersByTheirNamesAndTheApplicationsUnderThem) {
  const auto set_up = platform({{Folder::config, "/cfg/"},
                                {Folder::data, "/home/u/.local/share"},
                                {Folder::cache, "/home/u/./.cache"},
                                {Folder::runtime, "/run/user/1000"},
                                {Folder::temp, "/tmp"},
                                {Folder::download, "/home/u/Fetched/"},
                                {Folder::music, "/srv/music"},
                                {Folder::videos, "/home/u"},
                                {Folder::public_share, "/home/u/Public"}});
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
      {"public", "/home/u/Public"},
      {"desktop", "/home/u/Desktop"},  // none set up: the conventional place
      {"runtime", "/run/user/1000"},
      {"temp", "/tmp"},
  };
  for (const auto& [name, want] : found) {
    auto folder = user_folder(name, "org.example.app", set_up);
    ASSERT_TRUE(folder) << name << ": " << folder.error().text;
    EXPECT_EQ(folder.value(), want) << name;
  }
  for (const char* missing : {"pictures", "documents", "templates", "bogus", ""}) {
    EXPECT_FALSE(user_folder(missing, "org.example.app", set_up)) << missing;
  }
}

TEST(UserFolders, WithNothingSetUpButHome) {
  const auto bare = platform({});
  EXPECT_EQ(user_folder("download", "org.example.app", bare).value(), "/home/u/Downloads");
  EXPECT_EQ(user_folder("runtime", "org.example.app", bare).error().text,
            "no runtime folder is set up for this session");
  EXPECT_EQ(user_folder("pictures", "org.example.app", bare).error().text,
            "no pictures folder is set up for this user");
  EXPECT_EQ(user_folder("bogus", "org.example.app", bare).error().text,
            "unknown directory `bogus`");
}

}  // namespace
}  // namespace shell
