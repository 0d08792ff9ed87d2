#pragma once
// The system-opener facility: opens URLs with the user's default handler, within a URL scope.

#include <string>
#include <vector>

#include "shell/app.h"

namespace shell {

Plugin opener_plugin(std::string opener_program, std::vector<std::string> allowed_schemes);

}  // namespace shell
