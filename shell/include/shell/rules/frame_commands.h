#pragma once
// The keys and mouse buttons that act on the document a window's page frames, as a browser's act
// on its tab: Back, Forward, Reload, Find and Print. The backend hears only what the page left
// alone (a key whose default the page did not prevent), asks the page what it shows, and carries
// out the verdict.

#include <optional>
#include <string_view>

namespace shell {

enum class FrameCommand { back, forward, reload, find, print };

// A key as the backend heard it: the key's name in lower case ("left", "f5", "r") and the
// modifiers held.
struct KeyChord {
  std::string_view key;
  bool ctrl = false;
  bool shift = false;
  bool alt = false;
  bool super = false;
};

// Alt+Left and Alt+Right, F5 and Ctrl+R, Ctrl+F, Ctrl+P; nothing for any other key.
std::optional<FrameCommand> frame_command_for_key(const KeyChord& chord);
// The mouse's back (8) and forward (9) buttons.
std::optional<FrameCommand> frame_command_for_button(int button);

// Whether the window takes the command's key before the page sees it. Back and Forward are: the
// web view keeps Alt+Left and Alt+Right for itself (as measured, they never come back from it,
// whatever the page does). The others are the page's first, and the window's when the page
// leaves them alone.
bool taken_before_the_page(FrameCommand command);

// What the window's page shows over its frame, in its own word.
enum class PageScreen {
  frame,    // the framed document
  loading,  // the loader, while the frame's document comes
  failed,   // the failure screen
  unknown,  // a page that does not say: one that frames nothing the window may act on
};
PageScreen page_screen_from(std::string_view word);

struct FrameCommandFacts {
  FrameCommand command = FrameCommand::reload;
  PageScreen screen = PageScreen::unknown;
  // Back and Forward: the history entry they go to belongs to the page's current document (a
  // step of its frame), so the step cannot take the page itself away.
  bool step_stays_in_page = false;
};

enum class FrameVerdict {
  nothing,
  go_back,
  go_forward,
  reload_frame,
  try_again,
  find,
  print_frame
};

FrameVerdict decide_frame_command(const FrameCommandFacts& facts);

}  // namespace shell
