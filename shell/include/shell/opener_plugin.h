#pragma once
// The system-opener facility: opens URLs with the user's default handler within the plug-in's URL
// scope, opens and reveals local items, and brings the page module and the link diversion.

#include <string>

#include "shell/app.h"

namespace shell {

// `opener_program` is started with the URL or path as its only argument.
Plugin opener_plugin(std::string opener_program);

}  // namespace shell
