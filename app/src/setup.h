#pragma once

#include "shell/app.h"

namespace quillmoor {

// Runs once when the event loop is ready: puts the bridge script into window `main`.
shell::SetupStep make_setup_step();

}  // namespace quillmoor
