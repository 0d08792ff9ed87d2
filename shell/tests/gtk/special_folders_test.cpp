// The user folders come from the desktop's own file, read by GLib: set up, missing, and the one
// GLib has a place for even when none is set up; the base folders from the environment.

#include "shell/seam/backend.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace shell {
namespace {

TEST(SpecialFolders, AreWhatTheUserFolderFileSays) {
  namespace fs = std::filesystem;
  const fs::path home = fs::temp_directory_path() / ("special-folders-" + std::to_string(getpid()));
  fs::create_directories(home / "config");
  std::ofstream(home / "config" / "user-dirs.dirs") << "# written by the desktop's folder tool\n"
                                                       "XDG_DOWNLOAD_DIR=\"$HOME/Fetched\"\n"
                                                       "XDG_MUSIC_DIR=\"/srv/music\"\n";
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
  g_reload_user_special_dirs_cache();
  const auto backend = make_backend();
  const Platform& platform = backend->platform();

  EXPECT_EQ(platform.folder(Folder::download), (home / "Fetched").string());
  EXPECT_EQ(platform.folder(Folder::music), "/srv/music");
  EXPECT_EQ(platform.folder(Folder::pictures), std::nullopt);
  EXPECT_EQ(platform.folder(Folder::desktop), (home / "Desktop").string());
  EXPECT_EQ(platform.folder(Folder::home), home.string());
  EXPECT_EQ(platform.folder(Folder::config), (home / "config").string());
  fs::remove_all(home);
}

}  // namespace
}  // namespace shell
