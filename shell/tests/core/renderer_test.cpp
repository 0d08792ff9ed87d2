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

}  // namespace
}  // namespace shell
