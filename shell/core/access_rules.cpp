#include "shell/access.h"

namespace shell {

struct AccessRules::Table {};
class CompiledScope {};

AccessRules::AccessRules() = default;

Expected<AccessRules> AccessRules::resolve(const std::vector<Capability>&) {
  return Error{"access rules are not built yet"};
}

bool AccessRules::allows(std::string_view, const CallingPage&) const {
  return false;
}

const UrlScope& AccessRules::scope(std::string_view) const {
  static const UrlScope none;
  return none;
}

bool UrlScope::admits(std::string_view) const {
  return false;
}

std::vector<std::string> AccessRules::keys() const {
  return {};
}
std::vector<AccessRules::EntrySummary> AccessRules::entries(std::string_view) const {
  return {};
}

}  // namespace shell
