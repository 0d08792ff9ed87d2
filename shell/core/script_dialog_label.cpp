#include "shell/rules/script_dialog_label.h"

#include <algorithm>

#include "origin.h"
#include "shell/rules/site_identity.h"

namespace shell {

namespace {

constexpr std::string_view kUnattributed = "An embedded page says";
constexpr std::string_view kLeaving = "Leave this page?";

}  // namespace

ScriptDialogLabel label_script_dialog(std::string_view local_scheme,
                                      std::span<const std::string> page_origins,
                                      const ScriptDialogFacts& facts) {
  if (facts.leaving) {
    return {std::string(kLeaving), std::string(kLeaving),
            std::string("Changes you made may not be saved.")};
  }
  const ScriptDialogLabel unattributed{std::string(kUnattributed), std::string(kUnattributed), {}};
  if (!facts.asker) return unattributed;
  const std::string& asker = *facts.asker;
  // Only a web origin in its own serialised form names anyone: "null" (a sandboxed frame, a
  // data: document) and text that is not an origin do not.
  if (asker.empty() || origin_of(local_scheme, asker) != asker || asker == "null" ||
      asker == "local") {
    return unattributed;
  }
  const std::string page = origin_of(local_scheme, facts.page_uri);
  const bool own_page =
      std::find(page_origins.begin(), page_origins.end(), page) != page_origins.end();
  if (own_page && asker == page) {
    std::string site = identify_site({asker, true, false}).site;
    return {site, site + " says", {}};
  }
  std::string heading = "An embedded page at " + asker + " says";
  return {heading, heading, {}};
}

}  // namespace shell
