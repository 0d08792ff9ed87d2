#include "shell/opener_plugin.h"

#include <memory>

#include "command_table.h"
#include "opener_arguments.h"
#include "shell/child_process.h"
#include "shell/opener_url.h"

namespace shell::scripts {
extern const std::string_view opener_module;
extern const std::string_view link_diversion;
}  // namespace shell::scripts

namespace shell {

namespace {

constexpr std::string_view kOpener = "opener:default";

// Answered by the plug-in's own handler below, not through a row's code.
constexpr CommandSpec kRows[] = {
    {"opener",
     "open_url",
     {kOpener, "opener:allow-open-url"},
     "{url: string, with?: string}",
     "null"},
    {"opener", "reveal_item", {kOpener}, "{path: string}", "null"},
    {"opener", "open_path", {}, "{path: string, with?: string}", "null"},
};

// std::function needs a copyable callable; the one answer is shared with it.
std::shared_ptr<Reply> share(Reply& reply) {
  return std::make_shared<Reply>(std::move(reply));
}

struct Opener {
  Platform& platform;  // watches the opener and asks the file manager
  std::string program;
  std::shared_ptr<StartGate> openings;
};

// The opener program with `item` as its only argument, no shell, once the bound has let it
// start (`ticket`). The answer waits for it to end, without holding up the event loop, and is
// null whatever its outcome: what the opener does is not the page's business.
void open_with_opener(Platform& platform, const std::string& program, std::string item,
                      StartGate::Ticket ticket, std::shared_ptr<Reply> reply) {
  const std::string args[] = {std::move(item)};
  run_child(platform, program, args,
            [reply = std::move(reply), ticket = std::move(ticket)](ChildEnd) {
              reply->resolve(nullptr);
            });
}

void open_url(Invocation& call, const Opener& opener) {
  auto url = opener::string_argument(call.args, "url", "open_url");
  if (!url) return call.reply.reject(url.error().text);
  if (auto own = opener::no_chosen_program(call.args); !own) {
    return call.reply.reject(own.error().text);
  }
  const std::string refused = "Not allowed to open url " + url.value();
  auto to_open = url_for_opener(url.value());
  if (!to_open) return call.reply.reject(refused + ": " + to_open.error().text);
  // The scope, not the page, says which URLs leave the application: a file: or smb: URL handed
  // to the desktop's opener could open local files and shares or start programs.
  if (!call.scope || !call.scope->admits(to_open.value())) return call.reply.reject(refused);
  auto ticket = opener.openings->admit();
  if (!ticket) return call.reply.reject(ticket.error().text);
  open_with_opener(opener.platform, opener.program, std::move(to_open).value(),
                   std::move(ticket).value(), share(call.reply));
}

Expected<std::string> path_argument(const Invocation& call, std::string_view command) {
  auto path = opener::string_argument(call.args, "path", command);
  if (!path) return path;
  return opener::absolute_path(std::move(path).value());
}

void open_path(Invocation& call, const Opener& opener) {
  auto path = path_argument(call, "open_path");
  if (!path) return call.reply.reject(path.error().text);
  if (auto own = opener::no_chosen_program(call.args); !own) {
    return call.reply.reject(own.error().text);
  }
  auto ticket = opener.openings->admit();
  if (!ticket) return call.reply.reject(ticket.error().text);
  open_with_opener(opener.platform, opener.program, std::move(path).value(),
                   std::move(ticket).value(), share(call.reply));
}

void reveal_item(Invocation& call, const Opener& opener) {
  auto path = path_argument(call, "reveal_item");
  if (!path) return call.reply.reject(path.error().text);
  auto plan = opener::plan_reveal(path.value(), opener::resolve_path(path.value()));
  if (!plan) return call.reply.reject(plan.error().text);
  // A file manager's window is an opening too.
  auto ticket = opener.openings->admit();
  if (!ticket) return call.reply.reject(ticket.error().text);
  // Without a file manager on the bus, the folder that holds the item is the next best thing.
  opener.platform.show_in_file_manager(
      plan.value().item,
      [reply = share(call.reply), &platform = opener.platform, program = opener.program,
       folder = plan.value().folder, ticket = std::move(ticket).value()](bool shown) {
        if (shown) return reply->resolve(nullptr);
        open_with_opener(platform, program, folder, ticket, reply);
      });
}

}  // namespace

std::span<const CommandSpec> opener_commands() {
  return kRows;
}

Plugin opener_plugin(Platform& platform, std::string opener_program,
                     std::shared_ptr<StartGate> openings) {
  Plugin plugin;
  plugin.name = "opener";
  plugin.page_scripts = {std::string(scripts::opener_module), std::string(scripts::link_diversion)};
  plugin.handle = [opener = Opener{platform, std::move(opener_program), std::move(openings)}](
                      Invocation& call, std::string_view command) {
    if (command == "open_url") {
      open_url(call, opener);
    } else if (command == "open_path") {
      open_path(call, opener);
    } else if (command == "reveal_item") {
      reveal_item(call, opener);
    } else {
      return false;
    }
    return true;
  };
  return plugin;
}

}  // namespace shell
