/*
 * Maps key chords and mouse buttons to frame commands, then decides what a command does on the
 * screen that the page shows. Mapping knows nothing of the screen, so a recognised command can
 * still end as nothing in decide_frame_command.
 */
#include "shell/rules/frame_commands.h"

namespace shell {

std::optional<FrameCommand> frame_command_for_key(const KeyChord& c) {
  // Modifiers must match exactly: Ctrl+R reloads, but Ctrl+Shift+R matches none of these and
  // yields no command. Key names are compared in lower case.
  const bool plain = !c.ctrl && !c.shift && !c.alt && !c.super;
  const bool alt_only = c.alt && !c.ctrl && !c.shift && !c.super;
  const bool ctrl_only = c.ctrl && !c.shift && !c.alt && !c.super;
  if (alt_only && c.key == "left") return FrameCommand::back;
  if (alt_only && c.key == "right") return FrameCommand::forward;
  if ((plain && c.key == "f5") || (ctrl_only && c.key == "r")) return FrameCommand::reload;
  if (ctrl_only && c.key == "f") return FrameCommand::find;
  if (ctrl_only && c.key == "p") return FrameCommand::print;
  return std::nullopt;
}

std::optional<FrameCommand> frame_command_for_button(int button) {
  if (button == 8) return FrameCommand::back;
  if (button == 9) return FrameCommand::forward;
  return std::nullopt;
}

bool taken_before_the_page(FrameCommand command) {
  return command == FrameCommand::back || command == FrameCommand::forward;
}

PageScreen page_screen_from(std::string_view word) {
  if (word == "frame") return PageScreen::frame;
  if (word == "loading") return PageScreen::loading;
  if (word == "failed") return PageScreen::failed;
  // A word that is not known leads to nothing for every command, since only the failed and frame
  // screens act on any.
  return PageScreen::unknown;
}

FrameVerdict decide_frame_command(const FrameCommandFacts& f) {
  // On the failure screen the one way on is Try Again; the loader has its load under way, and
  // what stands behind either is nothing to find in or to print.
  if (f.screen == PageScreen::failed) {
    return f.command == FrameCommand::reload ? FrameVerdict::try_again : FrameVerdict::nothing;
  }
  if (f.screen != PageScreen::frame) return FrameVerdict::nothing;
  switch (f.command) {
    case FrameCommand::back:
      // A history step is taken only when it stays in the page; otherwise the command is dropped.
      return f.step_stays_in_page ? FrameVerdict::go_back : FrameVerdict::nothing;
    case FrameCommand::forward:
      return f.step_stays_in_page ? FrameVerdict::go_forward : FrameVerdict::nothing;
    case FrameCommand::reload:
      return FrameVerdict::reload_frame;
    case FrameCommand::find:
      return FrameVerdict::find;
    case FrameCommand::print:
      return FrameVerdict::print_frame;
  }
  return FrameVerdict::nothing;
}

}  // namespace shell
