#include "commands.h"

#include <cstdio>
#include <memory>

#include "shell/child_process.h"
#include "shell/opener_url.h"
#include "shell/url_scheme.h"

namespace quillmoor {

namespace {

using shell::Json;

constexpr std::string_view kArgumentError = "invalid args `url` for command `open_url`: ";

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

void open_url(shell::Invocation& call, const OpenerSettings& opener, bool& refusing) {
  auto url = open_url_argument(call.args);
  if (!url) {
    call.reply.reject(url.error().text);
    return;
  }
  // std::function needs a copyable callable; the one answer is shared with it. The answer waits
  // for the opener to end, without holding up the event loop, whatever its outcome: what the
  // opener does is not the page's business. A refused URL is answered null at once.
  auto reply = std::make_shared<shell::Reply>(std::move(call.reply));
  auto started =
      start_opener(opener, url.value(), [reply](shell::ChildEnd) { reply->resolve(nullptr); });
  if (started) {
    refusing = false;
    return;
  }
  // The page is told nothing, as ever; the log says why, once for a run of refusals, so that a
  // flood does not become a flood of lines.
  if (!refusing) {
    std::fprintf(stderr, "open_url: not opening %s: %s\n", shell::Json(url.value()).dump().c_str(),
                 started.error().text.c_str());
  }
  refusing = true;
  reply->resolve(nullptr);
}

void set_badge(shell::Invocation& call, shell::Presence* presence) {
  const Json* args = std::get_if<Json>(&call.args);
  const Json* count =
      args && args->is_object() && args->contains("count") ? &args->at("count") : nullptr;
  auto valid = count ? shell::badge_count(*count) : std::nullopt;
  if (!valid) {
    call.reply.reject(
        "invalid args `count` for command `set_badge`: expected an integer from 0 to " +
        std::to_string(shell::kMaxBadgeCount));
    return;
  }
  if (presence) presence->set_badge(*valid);
  call.reply.resolve(nullptr);
}

}  // namespace

shell::Expected<shell::Ok> start_opener(const OpenerSettings& opener, std::string_view url,
                                        std::function<void(shell::ChildEnd)> on_end) {
  if (!shell::url_scheme_allowed(url, opener.schemes)) {
    return shell::Error{"its scheme is not one the opener takes"};
  }
  auto to_open = shell::url_for_opener(url);
  if (!to_open) return to_open.error();
  auto ticket = opener.openings->admit();
  if (!ticket) return ticket.error();
  const std::string args[] = {std::move(to_open).value()};
  shell::run_child(opener.program, args,
                   [on_end = std::move(on_end),
                    ticket = std::move(ticket).value()](shell::ChildEnd end) { on_end(end); });
  return shell::Ok{};
}

shell::Expected<std::string> open_url_argument(const shell::Payload& args) {
  auto error = [](std::string_view reason) {
    return shell::Error{std::string(kArgumentError) + std::string(reason)};
  };
  const Json* json = std::get_if<Json>(&args);
  if (!json) {
    return error(
        "command open_url expected a value for key url but the IPC call used a bytes payload");
  }
  if (!json->is_object() || !json->contains("url")) {
    return error("command open_url missing required key url");
  }
  const Json& url = json->at("url");
  if (!url.is_string()) return error("invalid type: " + describe(url) + ", expected a string");
  return url.get<std::string>();
}

shell::CommandHandler make_command_handler(OpenerSettings opener, PresenceSlot presence) {
  if (!opener.openings) {
    opener.openings = std::make_shared<shell::StartGate>(shell::kOpenerLimits, "openers");
  }
  return [opener = std::move(opener), presence = std::move(presence),
          refusing = std::make_shared<bool>(false)](shell::Invocation& call) {
    // Window commands act on the calling window; whatever becomes of the operation, the
    // answer is null.
    const std::string& name = call.name;
    if (name == "close_app") {
      call.window.request_close();
    } else if (name == "minimize_app") {
      call.window.minimize();
    } else if (name == "show_window") {
      call.window.show();
    } else if (name == "start_drag") {
      call.window.start_drag();
    } else if (name == "open_url") {
      open_url(call, opener, *refusing);
      return true;
    } else if (name == "set_badge") {
      set_badge(call, presence ? *presence : nullptr);
      return true;
    } else if (name == "request_attention") {
      if (presence && *presence) (*presence)->request_attention(call.window);
    } else {
      return false;
    }
    call.reply.resolve(nullptr);
    return true;
  };
}

}  // namespace quillmoor
