#pragma once
// The system-opener facility: opens URLs with the user's default handler within the plug-in's URL
// scope, opens and reveals local items, and brings the page module and the link diversion.

#include <memory>
#include <string>

#include "shell/app.h"
#include "shell/start_bound.h"

namespace shell {

// `opener_program` is started with the URL or path as its only argument, when `openings` lets
// one more start; a call over the bound is refused with the reason. Everything else that starts
// the opener shares `openings`. `platform` (the backend's) watches the opener and reaches the file
// manager; it outlives the plug-in.
Plugin opener_plugin(Platform& platform, std::string opener_program,
                     std::shared_ptr<StartGate> openings);

}  // namespace shell
