#include "shell/renderer.h"

#include <gtest/gtest.h>

#include <string>

namespace shell {
namespace {

constexpr std::optional<std::string_view> kNoText;
constexpr std::optional<WebAcceleration> kNoWeb;
constexpr RendererChoice kPlatform{Renderer::platform_default, WebAcceleration::platform_default};

std::string describe(const UserRenderer& user, bool gpu_device,
                     std::optional<std::string_view> gl) {
  const char* web = !user.web                              ? "(none)"
                    : *user.web == WebAcceleration::always ? "always"
                                                           : "never";
  return std::string(gl.value_or("(no GL)")) + " / device " + (gpu_device ? "yes" : "no") +
         " / user " + std::string(user.gtk.value_or("(none)")) + ", web " + web;
}

TEST(ChooseRenderer, CpuDrawingOnlyWhereGlIsASoftwareRasteriserAndEachUserChoiceStands) {
  const auto always = WebAcceleration::always;
  const auto never = WebAcceleration::never;
  struct Case {
    UserRenderer user;
    GlFacts gl;
    RendererChoice expected;
  } cases[] = {
      {{}, {true, "llvmpipe (LLVM 15.0.6, 256 bits)"}, kSoftwareGlChoice},
      {{}, {true, "softpipe"}, kSoftwareGlChoice},
      {{}, {true, "Mesa OffScreen / swrast"}, kSoftwareGlChoice},
      {{}, {true, "Software Rasterizer"}, kSoftwareGlChoice},
      {{}, {true, "Mesa Intel(R) UHD Graphics 620 (KBL GT2)"}, kPlatform},
      {{}, {true, "AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49)"}, kPlatform},
      {{}, {true, "NVIDIA GeForce RTX 3060/PCIe/SSE2"}, kPlatform},
      {{}, {true, kNoText}, kPlatform},
      // No GPU device at all: GL could only be software.
      {{}, {false, kNoText}, kSoftwareGlChoice},
      // GTK's renderer chosen by the user: GTK reads it, and WebKit keeps its default.
      {{"gl", kNoWeb}, {true, "llvmpipe (LLVM 15.0.6, 256 bits)"}, kPlatform},
      {{"gl", kNoWeb}, {false, kNoText}, kPlatform},
      {{"cairo", kNoWeb}, {true, "Mesa Intel(R) UHD Graphics 620 (KBL GT2)"}, kPlatform},
      // WebKit's acceleration chosen by the user, alone or with GTK's renderer.
      {{kNoText, always}, {false, kNoText}, {kSoftwareGlChoice.gtk, always}},
      {{kNoText, never}, {false, kNoText}, {kSoftwareGlChoice.gtk, never}},
      {{kNoText, never},
       {true, "Mesa Intel(R) UHD Graphics 620 (KBL GT2)"},
       {Renderer::platform_default, never}},
      {{"gl", never}, {false, kNoText}, {Renderer::platform_default, never}},
      {{"cairo", always}, {false, kNoText}, {Renderer::platform_default, always}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(describe(c.user, c.gl.gpu_device, c.gl.renderer));
    EXPECT_EQ(choose_renderer(c.user, c.gl), c.expected);
  }
}

// GL is set up at the display's opening unless both GTK and WebKit are to draw on the CPU before
// any question: a GPU device may carry a hardware renderer, and WebKit accelerates only over GL
// that GTK has set up.
TEST(ChooseRenderer, TheDisplayOpensWithoutGlOnlyWhereBothDrawOnTheCpuBeforeAnyQuestion) {
  const auto always = WebAcceleration::always;
  const auto never = WebAcceleration::never;
  struct Case {
    UserRenderer user;
    bool gpu_device;
    bool needs_gl;
  } cases[] = {
      {{}, false, kSoftwareGlChoice != RendererChoice{Renderer::software, never}},
      {{}, true, true},
      {{"gl", kNoWeb}, false, true},
      {{"cairo", kNoWeb}, false, true},
      {{"ngl", kNoWeb}, true, true},
      {{"cairo", never}, false, false},
      {{"Cairo", never}, true, false},
      {{"gl", never}, false, true},
      {{"cairo", always}, false, true},
      {{kNoText, always}, false, true},
      {{kNoText, never}, false, kSoftwareGlChoice.gtk != Renderer::software},
      {{kNoText, never}, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(describe(c.user, c.gpu_device, kNoText));
    EXPECT_EQ(display_needs_gl(c.user, c.gpu_device), c.needs_gl);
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
