#pragma once
// The wire between the page API script and the native side.

#include <optional>
#include <string>
#include <string_view>

#include "shell/invocation.h"

namespace shell {

// The script-message channel the page API posts on.
inline constexpr const char* kPageApiChannel = "shell";

struct PageCall {
  std::string name;
  Payload args;
};

// A message as the page API posts it: {"key", "name", "args"} or {"key", "name", "bytes"}.
// Nothing for a message without this run's key, or one that is not of that form: frames see the
// raw channel, not the key, so this is what keeps them away from every command.
std::optional<PageCall> parse_page_call(std::string_view message, std::string_view key);

// What the page API receives back; it resolves or rejects its promise from "ok".
std::string reply_envelope(bool ok, std::string_view value_json);

// The page API script for this run, with its global name, channel and key filled in, and the
// name under which it keeps the event callbacks that the native side calls.
std::string page_api_script(std::string_view global_name, std::string_view channel,
                            std::string_view key, std::string_view callbacks_name);

// 128 random bits as hex, from the system's random source.
std::string random_key();

}  // namespace shell
