#include "spelling.h"

#include <enchant.h>
#include <webkit/webkit.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "shell/rules/spelling_languages.h"

namespace shell::gtk {

namespace {

// The dictionaries of every spelling provider installed (by tag, "en_US"), as enchant, which the
// web view checks spelling with, finds them.
std::vector<std::string> installed_dictionaries() {
  std::vector<std::string> names;
  std::unique_ptr<EnchantBroker, void (*)(EnchantBroker*)> broker(enchant_broker_init(),
                                                                  enchant_broker_free);
  if (!broker) return names;
  enchant_broker_list_dicts(
      broker.get(),
      [](const char* tag, const char*, const char*, const char*, void* out) {
        if (tag) static_cast<std::vector<std::string>*>(out)->emplace_back(tag);
      },
      &names);
  // Two providers may offer one language; the order is theirs. A fixed one makes the choice for
  // "en" stable.
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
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
