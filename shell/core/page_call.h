#pragma once
// The wire between the page API script and the native side.

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "shell/invocation.h"
#include "shell/seam/platform.h"

namespace shell {

struct PageCall {
  std::string name;
  Payload args;
};

// A call as the page API sends it: the command's name and its arguments, as JSON text or the bytes
// of a buffer. Nothing for one over the size limit (looked at before any parsing) or whose text is
// not JSON. Only a window's own page has a page API, and the backend hears only its views, so no
// key is needed to tell the page API's calls from anyone else's.
std::optional<PageCall> parse_page_call(std::string_view name,
                                        const std::variant<std::string, Bytes>& args);

// The page API script for this run, with its global name filled in, and the name under which it
// keeps the event callbacks that the native side calls.
std::string page_api_script(std::string_view global_name, std::string_view callbacks_name);

// 128 random bits as hex, from the system's random source.
std::string random_key(Platform& platform);

}  // namespace shell
