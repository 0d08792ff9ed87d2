/*
 * Builds the access rule for window main, which covers local pages and, over https, each path of
 * the remote host, whose text goes into the pattern unchanged.
 */
#include "main_capability.h"

#include <string>

namespace quillmoor {

shell::Capability main_capability(std::string_view remote_host) {
  shell::Capability capability;
  capability.identifier = "main-window";
  capability.description = "The host page and the remote application in the main window";
  capability.windows = {"main"};
  capability.local = true;
  capability.remote_urls = {"https://" + std::string(remote_host) + "/*"};
  capability.permissions = {
      "core:default",
      "opener:default",
      "opener:allow-open-url",
      "core:window:allow-close",
      "core:window:allow-minimize",
      "core:window:allow-start-dragging",
      "core:app:allow-set-start-at-login",
  };
  // Limits the opener to these URL patterns; a file: URL, for example, matches none of them.
  capability.scopes = {{"opener", {"mailto:*", "tel:*", "http://*", "https://*"}, {}}};
  return capability;
}

}  // namespace quillmoor
