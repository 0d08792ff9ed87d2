/*
 * Turns messages from the web process into plain values, checking the name first, then size and
 * type, and only then unpacking, since g_variant_get needs a value that matches its format string.
 */
#include "page_call_message.h"

#include <cstring>

#include "page_extension/page_channel_protocol.h"
#include "shell/rules/page_call_limit.h"

namespace shell::gtk {

std::optional<PageCallMessage> read_page_call(WebKitUserMessage* message) {
  namespace protocol = page_channel;
  const char* name = webkit_user_message_get_name(message);
  const bool text = g_strcmp0(name, protocol::kCallMessage) == 0;
  const bool bytes = g_strcmp0(name, protocol::kBytesCallMessage) == 0;
  if (!text && !bytes) return std::nullopt;
  GVariant* parameters = webkit_user_message_get_parameters(message);
  PageCallMessage call;
  // The size of what came is known without reading it: too large, and it is not copied or parsed.
  if (!parameters || g_variant_get_size(parameters) > kPageCallLimit ||
      !g_variant_is_of_type(
          parameters, G_VARIANT_TYPE(text ? protocol::kCallType : protocol::kBytesCallType))) {
    // Missing parameters or ones of another type end here too; nullopt is kept for messages with
    // another name.
    call.fits = false;
    return call;
  }
  const char* command = nullptr;
  if (text) {
    const char* json = nullptr;
    // The & borrows both strings from the parameters, so they are copied before the message can
    // go.
    g_variant_get(parameters, "(&s&s)", &command, &json);
    call.args = std::string(json);
  } else {
    GVariant* body = nullptr;
    // Unlike the borrowed name, @ay hands over a reference, released below once the bytes are
    // copied.
    g_variant_get(parameters, "(&s@ay)", &command, &body);
    gsize size = 0;
    const auto* data = static_cast<const std::uint8_t*>(
        g_variant_get_fixed_array(body, &size, sizeof(std::uint8_t)));
    call.args = Bytes(data, data + size);
    g_variant_unref(body);
  }
  call.name = command;
  return call;
}

std::optional<std::string> read_frame_document(WebKitUserMessage* message) {
  namespace protocol = page_channel;
  if (g_strcmp0(webkit_user_message_get_name(message), protocol::kFrameDocumentMessage) != 0) {
    return std::nullopt;
  }
  GVariant* parameters = webkit_user_message_get_parameters(message);
  if (!parameters || g_variant_get_size(parameters) > kPageCallLimit ||
      !g_variant_is_of_type(parameters, G_VARIANT_TYPE(protocol::kFrameDocumentType))) {
    // A malformed report counts as no report, with no counterpart to `fits`.
    return std::nullopt;
  }
  const char* uri = nullptr;
  g_variant_get(parameters, "(&s)", &uri);
  // May be empty: the extension sends "" for a frame without an address.
  return std::string(uri);
}

}  // namespace shell::gtk
