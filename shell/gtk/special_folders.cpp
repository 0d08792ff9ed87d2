// The user's folders by the XDG conventions, with the user's own folders as GLib read them from
// the desktop's user-folder file (and keeps them for the run).

#include <glib.h>

#include "gtk_platform.h"
#include "shell/linux/xdg_folders.h"

namespace shell::gtk {

namespace {

std::optional<std::string> glib_user_dir(Folder kind) {
  GUserDirectory directory = G_USER_DIRECTORY_DESKTOP;
  switch (kind) {
    case Folder::desktop:
      directory = G_USER_DIRECTORY_DESKTOP;
      break;
    case Folder::download:
      directory = G_USER_DIRECTORY_DOWNLOAD;
      break;
    case Folder::documents:
      directory = G_USER_DIRECTORY_DOCUMENTS;
      break;
    case Folder::pictures:
      directory = G_USER_DIRECTORY_PICTURES;
      break;
    case Folder::music:
      directory = G_USER_DIRECTORY_MUSIC;
      break;
    case Folder::videos:
      directory = G_USER_DIRECTORY_VIDEOS;
      break;
    case Folder::public_share:
      directory = G_USER_DIRECTORY_PUBLIC_SHARE;
      break;
    case Folder::templates:
      directory = G_USER_DIRECTORY_TEMPLATES;
      break;
    default:
      return std::nullopt;  // a base folder, which the environment sets
  }
  const char* path = g_get_user_special_dir(directory);
  if (!path) return std::nullopt;
  return std::string(path);
}

}  // namespace

std::optional<std::string> GtkPlatform::folder(Folder kind) const {
  // Read afresh each time: the environment may change while the program runs.
  return linux_desktop::xdg_folder(kind, linux_desktop::process_environment(glib_user_dir));
}

}  // namespace shell::gtk
