/*
 * Wires the opener, commands, setup step and deep links into a builder, then builds the
 * application and runs it. The link handlers and commands share one opener gate, and the commands
 * and setup step share one presence slot. The context is built on its own thread and completed
 * with the arguments before the application takes it.
 */
#include "startup.h"

#include "browser_links.h"
#include "build_context.h"
#include "build_settings.h"
#include "commands.h"
#include "context_thread.h"
#include "deep_links.h"
#include "setup.h"
#include "shell/fatal.h"
#include "shell/opener_plugin.h"

namespace quillmoor {

OpenerSettings configured_opener() {
  return {std::string(build::url_opener),
          {build::open_url_schemes.begin(), build::open_url_schemes.end()},
          std::make_shared<shell::StartGate>(shell::kOpenerLimits, "openers")};
}

std::vector<std::string> arguments_of(int argc, char** argv) {
  // With argc 0, argv + 1 would lie past argv + argc, so the range is formed only above 1.
  return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>();
}

void run(
    std::vector<std::string> arguments,
    const std::function<void(shell::Builder&, const PresenceSlot&, shell::Platform&)>& extend) {
  OpenerSettings opener = configured_opener();
  // The slot holds null until the setup step fills it; until then the presence commands do
  // nothing.
  auto presence = std::make_shared<shell::Presence*>(nullptr);
  // Made first: the commands reach the platform through it, and the application then owns it.
  auto backend = shell::make_backend();
  shell::Platform& platform = backend->platform();
  shell::Builder builder;
  builder.plugin(shell::opener_plugin(platform, opener.program, opener.openings));
  builder.open_externally(open_in_browser(platform, opener));
  // Moves opener away, so the uses above must come first.
  builder.command_handler(make_command_handler(platform, std::move(opener), presence));
  builder.setup(make_setup_step(presence));
  const std::string app_origin = "https://" + std::string(build::remote_host);
  if (extend) extend(builder, presence, platform);

  shell::Context context = build_context_on_thread(build_context);
  context.arguments = std::move(arguments);
  // Needs context.arguments set, and changes the context, so it stands between that assignment and
  // the move into build.
  builder.on_start(open_deep_links(app_origin, start_frame_at_link(context, app_origin)));
  auto app = std::move(builder).build(std::move(context), std::move(backend));
  if (!app) shell::fatal("error while running the application: " + app.error().text);
  std::move(app).value().run();
}

}  // namespace quillmoor
