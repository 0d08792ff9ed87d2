// Where a view asks to go, with a URL from any page: the window's own page never leaves the
// admitted origins, only a click hands a URL of an allowed scheme to the browser, and only the
// application's origin gets a window of the program's, on a click. The first byte picks the kind,
// the frame and whether there was a gesture; the rest is the URL.
#include <string>

#include "fuzz_input.h"
#include "navigation_rule.h"
#include "origin.h"
#include "shell/url_scheme.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using shell::NavigationVerdict;
  using shell::fuzz::require;
  if (size == 0) return 0;
  static const std::string origins[] = {"https://app.norvane.example", "https://127.0.0.1:8443"};
  static const std::string schemes[] = {"http", "https", "mailto", "tel"};
  const shell::NavigationPolicy policy{"quillmoor", origins, schemes};

  const std::uint8_t pick = data[0];
  shell::NavigationRequest request;
  request.kind = static_cast<shell::NavigationKind>(pick % 8);
  request.frame = (pick & 0x8) ? shell::NavigationFrame::top : shell::NavigationFrame::frame;
  request.user_gesture = (pick & 0x10) != 0;
  request.target = std::string(shell::fuzz::as_text(data + 1, size - 1));

  const bool admitted = shell::admitted_page(policy, request.target);
  const NavigationVerdict verdict = shell::decide_navigation(policy, request);
  if (verdict == NavigationVerdict::to_browser) {
    require(request.user_gesture && shell::url_scheme_allowed(request.target, schemes));
  }
  if (verdict == NavigationVerdict::popup) require(request.user_gesture);
  // A window of the program holds the application's session: for its own origin only.
  if (verdict == NavigationVerdict::app_window) {
    require(request.user_gesture && shell::origin_of("quillmoor", request.target) == origins[0]);
  }
  if (request.frame == shell::NavigationFrame::top && verdict == NavigationVerdict::stay &&
      (request.kind == shell::NavigationKind::link ||
       request.kind == shell::NavigationKind::script)) {
    require(admitted);
  }
  return 0;
}
