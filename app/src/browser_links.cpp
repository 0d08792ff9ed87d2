#include "browser_links.h"

#include <cstdio>

namespace quillmoor {

std::function<void(const std::string& url)> open_in_browser(shell::Platform& platform,
                                                            OpenerSettings opener) {
  return [&platform, opener = std::move(opener)](const std::string& url) {
    // A link the user followed; over the bound, the click is dropped as a flood's would be.
    if (auto started = start_opener(platform, opener, url, [](shell::ChildEnd) {}); !started) {
      std::fprintf(stderr, "not opening a link: %s\n", started.error().text.c_str());
    }
  };
}

}  // namespace quillmoor
