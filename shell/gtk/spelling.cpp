#include "spelling.h"

#include <webkit/webkit.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gobject_ref.h"
#include "shell/backend/spelling_languages.h"

namespace shell::gtk {

namespace {

// The hunspell dictionaries installed system-wide, by name ("en_US" for en_US.dic).
std::vector<std::string> installed_dictionaries() {
  std::vector<std::string> names;
  GError* raw = nullptr;
  GDir* dir = g_dir_open("/usr/share/hunspell", 0, &raw);
  ErrorPtr error(raw);
  if (!dir) return names;
  while (const char* file = g_dir_read_name(dir)) {
    std::string name = file;
    if (name.size() > 4 && name.ends_with(".dic")) names.push_back(name.substr(0, name.size() - 4));
  }
  g_dir_close(dir);
  // The directory's order is the file system's; a fixed one makes the choice for "en" stable.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

void enable_spelling() {
  std::vector<std::string> locale;
  for (const char* const* name = g_get_language_names(); *name; ++name) locale.emplace_back(*name);
  const auto languages = spelling_languages(locale, installed_dictionaries());
  WebKitWebContext* web = webkit_web_context_get_default();
  if (languages.empty()) {
    webkit_web_context_set_spell_checking_enabled(web, FALSE);
    return;
  }
  std::vector<const char*> list;
  for (const auto& language : languages) list.push_back(language.c_str());
  list.push_back(nullptr);
  webkit_web_context_set_spell_checking_languages(web, list.data());
  webkit_web_context_set_spell_checking_enabled(web, TRUE);
}

}  // namespace shell::gtk
