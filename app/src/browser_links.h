#pragma once
// Links and new windows of the remote application that leave it, opened in the user's browser.

#include <functional>
#include <string>

#include "commands.h"

namespace quillmoor {

// Starts the opener with the URL as its only argument, for the opener's schemes only, and does
// not wait for it: nobody waits for the answer. `platform` outlives the function.
std::function<void(const std::string& url)> open_in_browser(shell::Platform& platform,
                                                            OpenerSettings opener);

}  // namespace quillmoor
