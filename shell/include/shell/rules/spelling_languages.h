#pragma once
// The languages to check spelling in: the user's, from the locale, for which a dictionary is
// installed.

#include <string>
#include <vector>

namespace shell {

// `locale_names` as the system gives them, most preferred first ("de_AT.UTF-8", "de_AT", "de",
// "C"); `dictionaries` the installed ones by name ("de_AT", "en_US"). A language with a region
// takes its own dictionary; a bare language ("de") the first installed one of that language.
// Each dictionary once, in the user's order.
std::vector<std::string> spelling_languages(const std::vector<std::string>& locale_names,
                                            const std::vector<std::string>& dictionaries);

}  // namespace shell
