#include "shell/opener_plugin.h"

#include <memory>

#include "shell/process.h"
#include "shell/url_scheme.h"

namespace shell {

Plugin opener_plugin(std::string opener_program, std::vector<std::string> allowed_schemes) {
  Plugin plugin;
  plugin.name = "opener";
  plugin.handle = [program = std::move(opener_program), schemes = std::move(allowed_schemes)](
                      Invocation& call, std::string_view command) {
    if (command != "open_url") return false;
    const Json* args = std::get_if<Json>(&call.args);
    if (!args || !args->is_object() || !args->contains("url") || !(*args)["url"].is_string()) {
      call.reply.reject("invalid args `url` for command `open_url`");
      return true;
    }
    const std::string url = (*args)["url"].get<std::string>();
    if (!url_scheme_allowed(url, schemes)) {
      call.reply.reject("Not allowed to open url " + url);
      return true;
    }
    // std::function needs a copyable callable; the one answer is shared with it.
    auto reply = std::make_shared<Reply>(std::move(call.reply));
    const std::string argv[] = {url};
    run_child(program, argv, [reply](ChildEnd) { reply->resolve(nullptr); });
    return true;
  };
  return plugin;
}

}  // namespace shell
