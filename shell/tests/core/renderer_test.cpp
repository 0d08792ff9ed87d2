#include "shell/renderer.h"

#include <gtest/gtest.h>

namespace shell {
namespace {

TEST(ChooseRenderer, SoftwareDrawingOnlyWhereGlIsASoftwareRasteriserAndTheUserChoseNothing) {
  const std::optional<std::string_view> none;
  struct Case {
    std::optional<std::string_view> user;
    GlFacts gl;
    Renderer expected;
  } cases[] = {
      {none, {true, "llvmpipe (LLVM 15.0.6, 256 bits)"}, Renderer::software},
      {none, {true, "softpipe"}, Renderer::software},
      {none, {true, "Mesa OffScreen / swrast"}, Renderer::software},
      {none, {true, "Software Rasterizer"}, Renderer::software},
      {none, {true, "Mesa Intel(R) UHD Graphics 620 (KBL GT2)"}, Renderer::platform_default},
      {none,
       {true, "AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49)"},
       Renderer::platform_default},
      {none, {true, "NVIDIA GeForce RTX 3060/PCIe/SSE2"}, Renderer::platform_default},
      {none, {true, none}, Renderer::platform_default},
      // No GPU device at all: GL could only be software.
      {none, {false, none}, Renderer::software},
      // The user's choice stands, whatever the machine.
      {"gl", {true, "llvmpipe (LLVM 15.0.6, 256 bits)"}, Renderer::platform_default},
      {"gl", {false, none}, Renderer::platform_default},
      {"cairo", {true, "Mesa Intel(R) UHD Graphics 620 (KBL GT2)"}, Renderer::platform_default},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.gl.renderer.value_or("(no GL)")) + " / device " +
                 (c.gl.gpu_device ? "yes" : "no") + " / user " +
                 std::string(c.user.value_or("(none)")));
    EXPECT_EQ(choose_renderer(c.user, c.gl), c.expected);
  }
}

// GL is set up at the display's opening unless the choice is software before any question: a
// user's GSK_RENDERER is left to GTK as it stands, and a GPU device may carry a hardware renderer.
TEST(ChooseRenderer, TheDisplayOpensWithoutGlOnlyWhereDrawingIsSoftwareBeforeAnyQuestion) {
  const std::optional<std::string_view> none;
  struct Case {
    std::optional<std::string_view> user;
    bool gpu_device;
    bool needs_gl;
  } cases[] = {
      {none, false, false},   {none, true, true},  {"gl", false, true},
      {"cairo", false, true}, {"ngl", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("device ") + (c.gpu_device ? "yes" : "no") + " / user " +
                 std::string(c.user.value_or("(none)")));
    EXPECT_EQ(display_needs_gl(c.user, c.gpu_device), c.needs_gl);
    // Where the display opens without GL, the choice is software without a renderer string.
    if (!c.needs_gl) {
      EXPECT_EQ(choose_renderer(c.user, {c.gpu_device, none}), Renderer::software);
    }
  }
}

}  // namespace
}  // namespace shell
