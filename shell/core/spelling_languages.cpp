/*
 * Picks the spelling dictionaries that suit the user's locale names, in the order of those names
 * and without duplicates. A name with a region needs an exact match, while a bare language may
 * fall back to a regional dictionary.
 */
#include "shell/rules/spelling_languages.h"

#include <algorithm>
#include <string_view>

namespace shell {

namespace {

// "de_AT.UTF-8@euro" -> "de_AT"; the encoding and the modifier name no other dictionary.
std::string_view language_and_region(std::string_view name) {
  // With neither character present the position is npos, and substr keeps the whole name.
  return name.substr(0, name.find_first_of(".@"));
}

}  // namespace

std::vector<std::string> spelling_languages(const std::vector<std::string>& locale_names,
                                            const std::vector<std::string>& dictionaries) {
  std::vector<std::string> out;
  const auto add = [&](const std::string& dictionary) {
    if (std::find(out.begin(), out.end(), dictionary) == out.end()) out.push_back(dictionary);
  };
  for (const auto& locale : locale_names) {
    const std::string_view name = language_and_region(locale);
    if (name.empty() || name == "C" || name == "POSIX") continue;
    if (name.find('_') != std::string_view::npos) {
      if (std::find(dictionaries.begin(), dictionaries.end(), name) != dictionaries.end()) {
        add(std::string(name));
      }
      // No fallback to another region: "fr_CA" without its dictionary adds nothing, though a later
      // "fr" still may.
      continue;
    }
    const std::string prefix = std::string(name) + "_";
    // The first match in the dictionaries' own order wins: for "en" with en_AU before en_GB, that
    // is en_AU.
    const auto regional = std::find_if(dictionaries.begin(), dictionaries.end(),
                                       [&](const std::string& d) { return d.starts_with(prefix); });
    if (std::find(dictionaries.begin(), dictionaries.end(), name) != dictionaries.end()) {
      add(std::string(name));
    } else if (regional != dictionaries.end()) {
      // Only when the user's regional form had none: "de" with "de_AT" preferred stays de_AT.
      const bool has_language = std::any_of(
          out.begin(), out.end(), [&](const std::string& d) { return d.starts_with(prefix); });
      if (!has_language) add(*regional);
    }
  }
  return out;
}

}  // namespace shell
