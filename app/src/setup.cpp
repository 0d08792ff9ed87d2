#include "setup.h"

#include "shell/fatal.h"
#include "window_list.h"

namespace quillmoor::scripts {
extern const std::string_view bridge;
}

namespace quillmoor {

shell::SetupStep make_setup_step(PresenceSlot presence) {
  return [presence](shell::Application& app) -> shell::Expected<shell::Ok> {
    auto main = app.window(kMainWindow);
    if (!main) {
      shell::fatal("failed to get window `" + std::string(kMainWindow) +
                   "`: no window with that label");
    }
    // The shell holds this until the host page's document has committed, and an evaluation
    // error is dropped: the application runs on without the bridge.
    main->evaluate_script(std::string(scripts::bridge));
    // The application outlives its event loop, and so its presence every call to it.
    if (presence) *presence = &app.presence();
    app.presence().show_tray_icon(*main, std::string(kDisplayName), [&app] { app.quit(); });
    return shell::Ok{};
  };
}

}  // namespace quillmoor
