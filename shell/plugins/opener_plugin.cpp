#include "shell/opener_plugin.h"

#include <memory>

#include "opener_arguments.h"
#include "shell/child_process.h"
#include "shell/file_manager.h"
#include "shell/main_loop.h"

namespace shell::scripts {
extern const std::string_view opener_module;
extern const std::string_view link_diversion;
}  // namespace shell::scripts

namespace shell {

namespace {

// std::function needs a copyable callable; the one answer is shared with it.
std::shared_ptr<Reply> share(Reply& reply) {
  return std::make_shared<Reply>(std::move(reply));
}

// The opener program with `item` as its only argument, no shell. The answer waits for it to end,
// without holding up the event loop, and is null whatever its outcome: what the opener does is
// not the page's business.
void open_with_opener(const std::string& program, std::string item, Reply& reply) {
  const std::string args[] = {std::move(item)};
  run_child(program, args, [reply = share(reply)](ChildEnd) { reply->resolve(nullptr); });
}

void open_url(Invocation& call, const std::string& program) {
  auto url = opener::string_argument(call.args, "url", "open_url");
  if (!url) return call.reply.reject(url.error().text);
  if (auto own = opener::no_chosen_program(call.args); !own) {
    return call.reply.reject(own.error().text);
  }
  // The scope, not the page, says which URLs leave the application: a file: or smb: URL handed
  // to the desktop's opener could open local files and shares or start programs.
  if (!call.scope || !call.scope->admits(url.value())) {
    return call.reply.reject("Not allowed to open url " + url.value());
  }
  open_with_opener(program, std::move(url).value(), call.reply);
}

Expected<std::string> path_argument(const Invocation& call, std::string_view command) {
  auto path = opener::string_argument(call.args, "path", command);
  if (!path) return path;
  return opener::absolute_path(std::move(path).value());
}

void open_path(Invocation& call, const std::string& program) {
  auto path = path_argument(call, "open_path");
  if (!path) return call.reply.reject(path.error().text);
  if (auto own = opener::no_chosen_program(call.args); !own) {
    return call.reply.reject(own.error().text);
  }
  open_with_opener(program, std::move(path).value(), call.reply);
}

void reveal_item(Invocation& call, const std::string& program) {
  auto path = path_argument(call, "reveal_item");
  if (!path) return call.reply.reject(path.error().text);
  // Without a file manager on the bus, the folder that holds the item is the next best thing.
  show_in_file_manager(path.value(), [reply = share(call.reply), program,
                                      folder = opener::parent_folder(path.value())](bool shown) {
    if (shown) return reply->resolve(nullptr);
    const std::string args[] = {folder};
    run_child(program, args, [reply](ChildEnd) { reply->resolve(nullptr); });
  });
}

}  // namespace

Plugin opener_plugin(std::string opener_program) {
  Plugin plugin;
  plugin.name = "opener";
  plugin.page_scripts = {std::string(scripts::opener_module), std::string(scripts::link_diversion)};
  plugin.handle = [program = std::move(opener_program)](Invocation& call,
                                                        std::string_view command) {
    if (command == "open_url") {
      open_url(call, program);
    } else if (command == "open_path") {
      open_path(call, program);
    } else if (command == "reveal_item") {
      reveal_item(call, program);
    } else {
      return false;
    }
    return true;
  };
  return plugin;
}

}  // namespace shell
