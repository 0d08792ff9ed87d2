// GLib reads the desktop's user-folder file (and keeps what it read for the run).

#include <glib.h>

#include "gtk_platform.h"

namespace shell::gtk {

std::optional<std::string> GtkPlatform::special_folder(SpecialFolder kind) const {
  GUserDirectory directory = G_USER_DIRECTORY_DESKTOP;
  switch (kind) {
    case SpecialFolder::desktop:
      directory = G_USER_DIRECTORY_DESKTOP;
      break;
    case SpecialFolder::download:
      directory = G_USER_DIRECTORY_DOWNLOAD;
      break;
    case SpecialFolder::documents:
      directory = G_USER_DIRECTORY_DOCUMENTS;
      break;
    case SpecialFolder::pictures:
      directory = G_USER_DIRECTORY_PICTURES;
      break;
    case SpecialFolder::music:
      directory = G_USER_DIRECTORY_MUSIC;
      break;
    case SpecialFolder::videos:
      directory = G_USER_DIRECTORY_VIDEOS;
      break;
    case SpecialFolder::public_share:
      directory = G_USER_DIRECTORY_PUBLIC_SHARE;
      break;
    case SpecialFolder::templates:
      directory = G_USER_DIRECTORY_TEMPLATES;
      break;
  }
  const char* path = g_get_user_special_dir(directory);
  if (!path || !g_path_is_absolute(path)) return std::nullopt;
  return std::string(path);
}

}  // namespace shell::gtk
