#pragma once
// A page call as it arrives from the web-process extension: read from its message, after a look
// at its size alone.

#include <webkit/webkit.h>

#include <optional>
#include <string>
#include <variant>

#include "shell/assets.h"

namespace shell::gtk {

struct PageCallMessage {
  bool fits = true;  // false: over the limit, refused unread (name and args are left empty)
  std::string name;
  std::variant<std::string, Bytes> args;
};

// Nothing for a message that is not a page call.
std::optional<PageCallMessage> read_page_call(WebKitUserMessage* message);

// The address of a document that a frame just below the page started; nothing for a message that
// is not that report.
std::optional<std::string> read_frame_document(WebKitUserMessage* message);

}  // namespace shell::gtk
