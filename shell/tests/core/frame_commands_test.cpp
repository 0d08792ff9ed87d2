/*
 * Checks the two steps that lead from a key or mouse button to an act on the framed application.
 * An input is first mapped to a command or to none, and the command is then decided on together
 * with the screen the page shows and whether the frame has a history step to take. Both steps are
 * called here with plain values, so a case needs no window, page or frame. The tables keep no
 * state between cases, and their order does not matter.
 */
#include "shell/rules/frame_commands.h"

#include <gtest/gtest.h>

namespace shell {
namespace {

TEST(FrameCommands, TheBrowsersKeysAndNoNearMiss) {
  using C = FrameCommand;
  // After the key, a chord's flags are ctrl, shift, alt and super. {"left", false, false, true} is
  // therefore Alt+Left and {"r", true} is Ctrl+R.
  const struct {
    KeyChord chord;
    std::optional<FrameCommand> command;
  } cases[] = {
      {{"left", false, false, true}, C::back},
      {{"right", false, false, true}, C::forward},
      {{"f5"}, C::reload},
      {{"r", true}, C::reload},
      {{"f", true}, C::find},
      {{"p", true}, C::print},
      // The same keys with a modifier more or less are the page's.
      {{"left"}, std::nullopt},
      {{"left", true, false, true}, std::nullopt},
      {{"left", false, true, true}, std::nullopt},
      {{"f5", true}, std::nullopt},
      {{"r"}, std::nullopt},
      {{"r", true, true}, std::nullopt},
      {{"f", true, false, true}, std::nullopt},
      {{"p", false, false, false, true}, std::nullopt},
      {{"q", true}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.chord.key) + (c.chord.ctrl ? " ctrl" : "") +
                 (c.chord.shift ? " shift" : "") + (c.chord.alt ? " alt" : "") +
                 (c.chord.super ? " super" : ""));
    EXPECT_EQ(frame_command_for_key(c.chord), c.command);
  }
  EXPECT_EQ(frame_command_for_button(8), FrameCommand::back);
  EXPECT_EQ(frame_command_for_button(9), FrameCommand::forward);
  for (int other : {1, 2, 3, 4, 5, 10}) EXPECT_EQ(frame_command_for_button(other), std::nullopt);
  // A command added to the enum needs a place in one of these two loops, since nothing here fails
  // when one is missing.
  for (auto first : {FrameCommand::back, FrameCommand::forward}) {
    EXPECT_TRUE(taken_before_the_page(first));
  }
  for (auto after : {FrameCommand::reload, FrameCommand::find, FrameCommand::print}) {
    EXPECT_FALSE(taken_before_the_page(after));
  }
}

TEST(FrameCommands, ActOnlyOnAFrameInSightAndNeverTakeThePageAway) {
  using C = FrameCommand;
  using S = PageScreen;
  using V = FrameVerdict;
  const struct {
    const char* what;
    // The third fact says whether the frame has a step of its own in that direction. Where it is
    // false, back and forward must give nothing, or the step would leave the page that holds the
    // frame.
    FrameCommandFacts facts;
    FrameVerdict verdict;
  } cases[] = {
      {"back in the frame", {C::back, S::frame, true}, V::go_back},
      {"forward in the frame", {C::forward, S::frame, true}, V::go_forward},
      {"back past the frame's first page", {C::back, S::frame, false}, V::nothing},
      {"forward to another page", {C::forward, S::frame, false}, V::nothing},
      {"reload", {C::reload, S::frame}, V::reload_frame},
      {"find", {C::find, S::frame}, V::find},
      {"print", {C::print, S::frame}, V::print_frame},
      {"reload on the failure screen", {C::reload, S::failed}, V::try_again},
      {"find on the failure screen", {C::find, S::failed}, V::nothing},
      {"print on the failure screen", {C::print, S::failed}, V::nothing},
      {"back on the failure screen", {C::back, S::failed, true}, V::nothing},
      {"reload under the loader", {C::reload, S::loading}, V::nothing},
      {"find under the loader", {C::find, S::loading}, V::nothing},
      {"print under the loader", {C::print, S::loading}, V::nothing},
      {"back under the loader", {C::back, S::loading, true}, V::nothing},
      {"a page that frames nothing", {C::reload, S::unknown}, V::nothing},
      {"back on a page that frames nothing", {C::back, S::unknown, true}, V::nothing},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(decide_frame_command(c.facts), c.verdict);
  }
  EXPECT_EQ(page_screen_from("frame"), PageScreen::frame);
  EXPECT_EQ(page_screen_from("loading"), PageScreen::loading);
  EXPECT_EQ(page_screen_from("failed"), PageScreen::failed);
  // Screen names are matched exactly, so a capital or a trailing space gives unknown, for which
  // the table above expects nothing to happen.
  for (const char* word : {"", "Frame", "frame ", "null", "undefined"}) {
    EXPECT_EQ(page_screen_from(word), PageScreen::unknown) << word;
  }
}

}  // namespace
}  // namespace shell
