/*
 * Picks spell-checking dictionaries for the user's locale list, in that order, from those
 * installed. Encodings and modifiers do not count, so de_DE.UTF-8@euro is served by de_DE, and a
 * language already served gets no second dictionary.
 */
#include "shell/rules/spelling_languages.h"

#include <gtest/gtest.h>

namespace shell {
namespace {

TEST(SpellingLanguages, TheUsersLanguagesThatHaveADictionary) {
  using List = std::vector<std::string>;
  // Two German dictionaries are here, so a bare de after de_AT must not add de_DE; de_CH, which
  // has none of its own, gets de_DE.
  const List installed = {"en_US", "en_GB", "de_DE", "de_AT", "fr"};
  struct Case {
    const char* what;
    List locale;
    List languages;
  } cases[] = {
      {"a regional locale", {"en_GB.UTF-8", "en_GB", "en.UTF-8", "en", "C"}, {"en_GB"}},
      {"its own region first", {"de_AT.UTF-8", "de_AT", "de", "C"}, {"de_AT"}},
      {"a region without a dictionary", {"de_CH.UTF-8", "de_CH", "de", "C"}, {"de_DE"}},
      {"a bare language dictionary", {"fr_CA", "fr", "C"}, {"fr"}},
      {"several languages in order", {"de_DE", "de", "en_US", "en"}, {"de_DE", "en_US"}},
      {"modifiers and encodings", {"de_DE.UTF-8@euro", "de_DE@euro"}, {"de_DE"}},
      {"no dictionary at all", {"ja_JP.UTF-8", "ja_JP", "ja", "C"}, {}},
      {"only C", {"C"}, {}},
      {"none", {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(spelling_languages(c.locale, installed), c.languages);
  }
  EXPECT_EQ(spelling_languages({"en_US", "en"}, {}), List{});
}

}  // namespace
}  // namespace shell
