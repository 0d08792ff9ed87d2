/*
 * Loads the remembered state once, at construction, and writes all of it back on each save. In a
 * private session path_ stays empty, which turns save() into a no-op. After a failed read or parse
 * path_ stays set and state_ keeps its defaults.
 */
#include "remembered_file.h"

#include <glib.h>
#include <glib/gstdio.h>

#include <cstdio>

#include "gobject_ref.h"
#include "shell/rules/web_data_paths.h"

namespace shell::gtk {

RememberedFile::RememberedFile(const Context& context, const Platform& platform) {
  if (private_session(context)) return;
  path_ = web_data_paths(context.identity.identifier, platform).remembered;
  char* raw_text = nullptr;
  gsize size = 0;
  GError* raw = nullptr;
  const gboolean read = g_file_get_contents(path_.c_str(), &raw_text, &size, &raw);
  GCharPtr text(raw_text);
  ErrorPtr error(raw);
  if (!read) {
    // A missing file is normal before the first save, so it stays silent.
    if (!g_error_matches(error.get(), G_FILE_ERROR, G_FILE_ERROR_NOENT)) {
      std::fprintf(stderr, "ignoring %s: %s\n", path_.c_str(), error->message);
    }
    return;
  }
  auto state = Remembered::parse(std::string_view(text.get(), size));
  if (!state) {
    std::fprintf(stderr, "ignoring %s: %s\n", path_.c_str(), state.error().text.c_str());
    return;
  }
  state_ = std::move(state).value();
}

void RememberedFile::save() {
  if (path_.empty()) return;
  GCharPtr folder(g_path_get_dirname(path_.c_str()));
  // The result is not checked: if the folder cannot be made, the write below fails and reports it.
  g_mkdir_with_parents(folder.get(), 0700);
  const std::string text = state_.text();
  GError* raw = nullptr;
  if (!g_file_set_contents_full(path_.c_str(), text.data(), static_cast<gssize>(text.size()),
                                G_FILE_SET_CONTENTS_CONSISTENT, 0600, &raw)) {
    ErrorPtr error(raw);
    std::fprintf(stderr, "cannot write %s: %s\n", path_.c_str(), error->message);
  }
}

}  // namespace shell::gtk
