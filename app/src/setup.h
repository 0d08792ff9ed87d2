#pragma once

#include "commands.h"
#include "shell/app.h"

namespace quillmoor {

// Runs once when the event loop is ready: puts the bridge script into window `main`, shows the
// tray icon for it, and points `presence` at the application's.
shell::SetupStep make_setup_step(PresenceSlot presence = {});

}  // namespace quillmoor
