#include "shell/rules/renderer.h"

#include <gtest/gtest.h>

#include <string>

namespace shell {
namespace {

constexpr std::optional<std::string_view> kNoText;
constexpr std::optional<WebAcceleration> kNoWeb;
constexpr RendererChoice kPlatform{Renderer::platform_default, WebAcceleration::platform_default};

std::string describe(const UserRenderer& user, bool software_gl) {
  const char* web = !user.web                              ? "(none)"
                    : *user.web == WebAcceleration::always ? "always"
                                                           : "never";
  return std::string(software_gl ? "software GL" : "GL not known to be software") + " / user " +
         std::string(user.gtk.value_or("(none)")) + ", web " + web;
}

TEST(ChooseRenderer, CpuDrawingOnlyWhereGlIsASoftwareRasteriserAndEachUserChoiceStands) {
  const auto always = WebAcceleration::always;
  const auto never = WebAcceleration::never;
  struct Case {
    UserRenderer user;
    bool software_gl;
    RendererChoice expected;
  } cases[] = {
      {{}, true, kSoftwareGlChoice},
      {{}, false, kPlatform},
      // GTK's renderer chosen by the user: GTK reads it, and WebKit keeps its default.
      {{"gl", kNoWeb}, true, kPlatform},
      {{"cairo", kNoWeb}, false, kPlatform},
      {{"cairo", kNoWeb}, true, kPlatform},
      // WebKit's acceleration chosen by the user, alone or with GTK's renderer.
      {{kNoText, always}, true, {kSoftwareGlChoice.gtk, always}},
      {{kNoText, never}, true, {kSoftwareGlChoice.gtk, never}},
      {{kNoText, never}, false, {Renderer::platform_default, never}},
      {{"gl", never}, true, {Renderer::platform_default, never}},
      {{"cairo", always}, true, {Renderer::platform_default, always}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(describe(c.user, c.software_gl));
    EXPECT_EQ(choose_renderer(c.user, c.software_gl), c.expected);
  }
}

// GL is set up at the display's opening unless both GTK and WebKit are to draw on the CPU before
// any question: GL not known to be software may be a hardware renderer, and WebKit accelerates
// only over GL that GTK has set up.
TEST(ChooseRenderer, TheDisplayOpensWithoutGlOnlyWhereBothDrawOnTheCpuBeforeAnyQuestion) {
  const auto always = WebAcceleration::always;
  const auto never = WebAcceleration::never;
  struct Case {
    UserRenderer user;
    bool software_gl;
    bool needs_gl;
  } cases[] = {
      {{}, true, kSoftwareGlChoice != RendererChoice{Renderer::software, never}},
      {{}, false, true},
      {{"gl", kNoWeb}, true, true},
      {{"cairo", kNoWeb}, true, true},
      {{"ngl", kNoWeb}, false, true},
      {{"cairo", never}, true, false},
      {{"Cairo", never}, false, false},
      {{"gl", never}, true, true},
      {{"cairo", always}, true, true},
      {{kNoText, always}, true, true},
      {{kNoText, never}, true, kSoftwareGlChoice.gtk != Renderer::software},
      {{kNoText, never}, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(describe(c.user, c.software_gl));
    EXPECT_EQ(display_needs_gl(c.user, c.software_gl), c.needs_gl);
  }
}

TEST(ParseWebAcceleration, TheTwoPoliciesWithoutCaseAndNothingElse) {
  struct Case {
    std::string_view text;
    std::optional<WebAcceleration> expected;
  } cases[] = {
      {"always", WebAcceleration::always},
      {"NEVER", WebAcceleration::never},
      {"", kNoWeb},
      {"on-demand", kNoWeb},
      {"never ", kNoWeb},
      {"1", kNoWeb},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    EXPECT_EQ(parse_web_acceleration(c.text), c.expected);
  }
}

}  // namespace
}  // namespace shell
