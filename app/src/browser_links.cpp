#include "browser_links.h"

#include "shell/process.h"
#include "shell/url_scheme.h"

namespace quillmoor {

std::function<void(const std::string& url)> open_in_browser(OpenerSettings opener) {
  return [opener = std::move(opener)](const std::string& url) {
    // The same allow list as open_url: a file: or smb: URL handed to the opener could start a
    // local program.
    if (!shell::url_scheme_allowed(url, opener.schemes)) return;
    const std::string args[] = {url};
    shell::run_child(opener.program, args, [](shell::ChildEnd) {});
  };
}

}  // namespace quillmoor
