// What the fuzzed core files refer to and the targets never use: the page API's script text.
#include <string_view>

namespace shell::scripts {
extern const std::string_view page_api;
const std::string_view page_api = "";
}  // namespace shell::scripts
