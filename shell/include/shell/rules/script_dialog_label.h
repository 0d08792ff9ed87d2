#pragma once
// Who a page's alert, confirm or prompt says it is from. The web view's own dialogs are titled
// with the window's page, which on the host page is an internal address, and a frame of another
// origin inside the application would speak under it: the dialog names the frame that asked
// instead, as the web-process extension reports it just before the dialog, and one that nobody
// vouched for is an embedded page's, never the application's.

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace shell {

struct ScriptDialogFacts {
  std::string page_uri;              // the window's top page, as the view has it
  std::optional<std::string> asker;  // the origin the extension named for this dialog, if any
  bool leaving = false;              // the page asks whether the user may leave it
};

struct ScriptDialogLabel {
  std::string title;    // the dialog window's title
  std::string heading;  // the line above the page's message
  // Shown in place of the page's message: a page that asks whether the user may leave it says
  // only that it asks, as in browsers, whichever of its frames set the text.
  std::optional<std::string> message;
};

// The application's dialogs (the asker is the window's own page's origin, one of the page
// origins) are titled with its site, host[:port]; another origin's are "An embedded page at
// <origin> says"; anything else, "An embedded page says". Leaving is "Leave this page?" with a
// message of ours: any frame of the page being left may ask, and none names itself.
ScriptDialogLabel label_script_dialog(std::string_view local_scheme,
                                      std::span<const std::string> page_origins,
                                      const ScriptDialogFacts& facts);

}  // namespace shell
