#include "startup.h"

#include "build_settings.h"
#include "commands.h"
#include "context.h"
#include "context_thread.h"
#include "setup.h"
#include "shell/fatal.h"
#include "shell/opener_plugin.h"

namespace quillmoor {

void run(const std::function<void(shell::Builder&)>& extend) {
  const std::vector<std::string> schemes(build::open_url_schemes.begin(),
                                         build::open_url_schemes.end());
  shell::Builder builder;
  builder.plugin(shell::opener_plugin(std::string(build::url_opener), schemes));
  builder.command_handler(make_command_handler({std::string(build::url_opener), schemes}));
  builder.setup(make_setup_step());
  if (extend) extend(builder);

  shell::Context context = build_context_on_thread(build_context);
  auto app = std::move(builder).build(std::move(context));
  if (!app) shell::fatal("error while running the application: " + app.error().text);
  std::move(app).value().run();
}

}  // namespace quillmoor
