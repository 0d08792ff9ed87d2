#include "commands.h"

#include <cstdio>
#include <memory>

#include "shell/child_process.h"
#include "shell/opener_url.h"
#include "shell/url_scheme.h"

namespace quillmoor {

namespace {

using shell::Json;

std::string describe(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
      return "integer `" + value.dump() + "`";
    case Json::value_t::number_float:
      return "floating point `" + value.dump() + "`";
    case Json::value_t::array:
      return "sequence";
    case Json::value_t::object:
      return "map";
    default:
      return "a value of another kind";
  }
}

shell::Expected<Json> open_url(AppCommands& state, shell::Invocation& call,
                               const shell::CallArgs& args) {
  auto url = open_url_argument(args);
  if (!url) return url.error();
  // std::function needs a copyable callable; the one answer is shared with it. The answer waits
  // for the opener to end, without holding up the event loop, whatever its outcome: what the
  // opener does is not the page's business. A refused URL is answered null at once.
  auto reply = std::make_shared<shell::Reply>(std::move(call.reply));
  auto started = start_opener(state.platform, state.opener, url.value(),
                              [reply](shell::ChildEnd) { reply->resolve(nullptr); });
  if (started) {
    state.refusing_opener = false;
    return Json(nullptr);
  }
  // The page is told nothing, as ever; the log says why, once for a run of refusals, so that a
  // flood does not become a flood of lines.
  if (!state.refusing_opener) {
    std::fprintf(stderr, "open_url: not opening %s: %s\n", shell::Json(url.value()).dump().c_str(),
                 started.error().text.c_str());
  }
  state.refusing_opener = true;
  reply->resolve(nullptr);
  return Json(nullptr);
}

shell::Presence* presence_of(const AppCommands& state) {
  return state.presence ? *state.presence : nullptr;
}

// The window commands act on the calling window; whatever becomes of the operation, the answer is
// null.
const AppCommandRow kRows[] = {
    {"",
     "close_app",
     {},
     "{}",
     "null",
     [](AppCommands&, shell::Invocation& call, const shell::CallArgs&) -> shell::Expected<Json> {
       call.window.request_close();
       return Json(nullptr);
     }},
    {"",
     "minimize_app",
     {},
     "{}",
     "null",
     [](AppCommands&, shell::Invocation& call, const shell::CallArgs&) -> shell::Expected<Json> {
       call.window.minimize();
       return Json(nullptr);
     }},
    {"",
     "show_window",
     {},
     "{}",
     "null",
     [](AppCommands&, shell::Invocation& call, const shell::CallArgs&) -> shell::Expected<Json> {
       call.window.show();
       return Json(nullptr);
     }},
    {"",
     "start_drag",
     {},
     "{}",
     "null",
     [](AppCommands&, shell::Invocation& call, const shell::CallArgs&) -> shell::Expected<Json> {
       call.window.start_drag();
       return Json(nullptr);
     }},
    {"",
     "open_url",
     {},
     "{url: string}",
     "null",
     [](AppCommands& state, shell::Invocation& call, const shell::CallArgs& args)
         -> shell::Expected<Json> { return open_url(state, call, args); }},
    {"",
     "set_badge",
     {},
     "{count: number}",
     "null",
     [](AppCommands& state, shell::Invocation&,
        const shell::CallArgs& args) -> shell::Expected<Json> {
       const Json* count = args.find("count");
       auto valid = count ? shell::badge_count(*count) : std::nullopt;
       if (!valid) {
         return args.invalid(
             "count", "expected an integer from 0 to " + std::to_string(shell::kMaxBadgeCount));
       }
       if (auto* presence = presence_of(state)) presence->set_badge(*valid);
       return Json(nullptr);
     }},
    {"",
     "request_attention",
     {},
     "{}",
     "null",
     [](AppCommands& state, shell::Invocation& call,
        const shell::CallArgs&) -> shell::Expected<Json> {
       if (auto* presence = presence_of(state)) presence->request_attention(call.window);
       return Json(nullptr);
     }},
};

}  // namespace

shell::Expected<shell::Ok> start_opener(shell::Platform& platform, const OpenerSettings& opener,
                                        std::string_view url,
                                        std::function<void(shell::ChildEnd)> on_end) {
  if (!shell::url_scheme_allowed(url, opener.schemes)) {
    return shell::Error{"its scheme is not one the opener takes"};
  }
  auto to_open = shell::url_for_opener(url);
  if (!to_open) return to_open.error();
  auto ticket = opener.openings->admit();
  if (!ticket) return ticket.error();
  const std::string args[] = {std::move(to_open).value()};
  shell::run_child(platform, opener.program, args,
                   [on_end = std::move(on_end),
                    ticket = std::move(ticket).value()](shell::ChildEnd end) { on_end(end); });
  return shell::Ok{};
}

shell::Expected<std::string> open_url_argument(const shell::CallArgs& args) {
  if (args.bytes_payload()) {
    return args.invalid(
        "url",
        "command open_url expected a value for key url but the IPC call used a bytes payload");
  }
  if (!args.present("url")) return args.invalid("url", "command open_url missing required key url");
  const Json* url = args.find("url");
  if (!url || !url->is_string()) {
    return args.invalid("url",
                        "invalid type: " + describe(url ? *url : Json()) + ", expected a string");
  }
  return url->get<std::string>();
}

std::span<const AppCommandRow> app_command_rows() {
  return kRows;
}

shell::CommandHandler make_command_handler(shell::Platform& platform, OpenerSettings opener,
                                           PresenceSlot presence) {
  if (!opener.openings) {
    opener.openings = std::make_shared<shell::StartGate>(shell::kOpenerLimits, "openers");
  }
  // std::function needs a copyable callable: the state is shared by its copies.
  auto state =
      std::make_shared<AppCommands>(AppCommands{platform, std::move(opener), std::move(presence)});
  return [state](shell::Invocation& call) {
    // The call's name may be moved away while it is answered.
    const std::string name = call.name;
    return shell::answer_from(app_command_rows(), *state, call, name);
  };
}

}  // namespace quillmoor
