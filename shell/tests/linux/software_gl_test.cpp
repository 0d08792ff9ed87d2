// Whether GL is a software rasteriser, by the device nodes and Mesa's renderer names.

#include "shell/linux/software_gl.h"

#include <gtest/gtest.h>

#include <string>

namespace shell::linux_desktop {
namespace {

TEST(SoftwareGl, MesasRasterisersOrNoGpuDeviceAtAll) {
  constexpr std::optional<std::string_view> kNoText;
  const struct {
    GlFacts gl;
    bool software;
  } cases[] = {
      {{true, "llvmpipe (LLVM 15.0.6, 256 bits)"}, true},
      {{true, "softpipe"}, true},
      {{true, "Mesa OffScreen / swrast"}, true},
      {{true, "Software Rasterizer"}, true},
      {{true, "lavapipe"}, true},
      {{true, "Mesa Intel(R) UHD Graphics 620 (KBL GT2)"}, false},
      {{true, "AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49)"}, false},
      {{true, "NVIDIA GeForce RTX 3060/PCIe/SSE2"}, false},
      // A GPU device, but no GL context to ask: not known to be software.
      {{true, kNoText}, false},
      // No GPU device at all: GL could only be software, whatever else is said.
      {{false, kNoText}, true},
      {{false, "Mesa Intel(R) UHD Graphics 620 (KBL GT2)"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.gl.renderer.value_or("(no GL)")) + " / device " +
                 (c.gl.gpu_device ? "yes" : "no"));
    EXPECT_EQ(software_gl(c.gl), c.software);
  }
}

}  // namespace
}  // namespace shell::linux_desktop
