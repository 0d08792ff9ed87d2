#pragma once
// Whether OpenGL on this machine can only be a software rasteriser: Mesa's names for its own, and
// the device nodes through which GL reaches a GPU at all.

#include <optional>
#include <string_view>

namespace shell::linux_desktop {

// What the backend found out about OpenGL here.
struct GlFacts {
  // A device through which GL could reach a GPU at all. Without one, GL can only be a software
  // rasteriser, and nothing more need be asked (asking costs the whole GL set-up).
  bool gpu_device = false;
  // The renderer string of a GL context, when one could be made.
  std::optional<std::string_view> renderer;
};

// Whether an OpenGL renderer string names a software rasteriser (Mesa's llvmpipe, softpipe,
// swrast, lavapipe, or a "software rasterizer").
bool is_software_renderer(std::string_view gl_renderer);

// Whether GL is a software rasteriser by what is known: no GPU device, or a renderer string that
// names one. Without a renderer string on a machine with a GPU device, it is not known to be.
bool software_gl(const GlFacts& gl);

// Whether a DRM device (Mesa's way to a GPU) or the NVIDIA driver's device node is there. Looked
// for once in the process.
bool gpu_device_present();

}  // namespace shell::linux_desktop
