#include "deep_links.h"

#include <cstdio>

#include "shell/deep_link.h"
#include "window_list.h"

namespace quillmoor {

shell::StartHandler open_deep_links(std::string app_origin) {
  return [app_origin = std::move(app_origin)](shell::Application& app,
                                              std::span<const std::string> arguments) {
    auto link = shell::deep_link(arguments, app_origin, kLinkScheme);
    if (!link) {
      std::fprintf(stderr, "quillmoor: %s\n", link.error().text.c_str());
      return;
    }
    if (!link.value()) return;
    app.emit_kept(kMainWindow, kLinkEvent, shell::Json{{"url", *link.value()}});
  };
}

}  // namespace quillmoor
