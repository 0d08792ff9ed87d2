#include "browser_links.h"

namespace quillmoor {

std::function<void(const std::string& url)> open_in_browser(OpenerSettings opener) {
  return [opener = std::move(opener)](const std::string& url) {
    start_opener(opener, url, [](shell::ChildEnd) {});
  };
}

}  // namespace quillmoor
