#include "deep_links.h"

#include <cctype>
#include <cstdio>

#include "shell/deep_link.h"
#include "window_list.h"

namespace quillmoor {

namespace {

// `text` as a query item's value: all but the unreserved characters escaped.
std::string query_value(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
  return out;
}

}  // namespace

shell::StartHandler open_deep_links(std::string app_origin, std::optional<std::string> shown) {
  return [app_origin = std::move(app_origin), shown = std::move(shown)](
             shell::Application& app, std::span<const std::string> arguments) mutable {
    auto link = shell::deep_link(arguments, app_origin, kLinkScheme);
    // The first call is the first start's: its link, if shown, is where the frame already went.
    const bool already_shown = shown && link && link.value() == shown;
    shown.reset();
    if (!link) {
      std::fprintf(stderr, "quillmoor: %s\n", link.error().text.c_str());
      return;
    }
    if (!link.value() || already_shown) return;
    app.emit_kept(kMainWindow, kLinkEvent, shell::Json{{"url", *link.value()}});
  };
}

std::optional<std::string> start_frame_at_link(shell::Context& context,
                                               const std::string& app_origin) {
  std::optional<std::string> url = shell::first_frame(context.arguments, app_origin, kLinkScheme);
  if (!url || !context.watched_frame) return std::nullopt;
  // Only this start's own command line picks the address, and only on the application's origin
  // (first_frame holds it to deep_link's rule); the host page checks the origin again, so that
  // a document that reaches the host page's address with a query of its own frames nothing else.
  for (shell::WindowSettings& window : context.windows) {
    if (window.label != context.watched_frame->window) continue;
    window.content_url += std::string("?") + kFrameQuery + "=" + query_value(*url);
  }
  context.watched_frame->url = *url;
  return url;
}

}  // namespace quillmoor
