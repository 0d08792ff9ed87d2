#pragma once
// Which renderer the window system draws with. On a machine without a GPU, OpenGL runs on a
// software rasteriser: every frame then goes through a CPU emulation of a GPU, and every cold
// start compiles shaders, while a plain CPU renderer draws the same frames sooner and with less
// memory. On real hardware GL stays.

#include <optional>
#include <string_view>

namespace shell {

enum class Renderer { platform_default, software };

// Whether an OpenGL renderer string names a software rasteriser (Mesa's llvmpipe, softpipe,
// swrast, lavapipe, or a "software rasterizer").
bool is_software_gl(std::string_view gl_renderer);

// What the platform found out about OpenGL on this machine.
struct GlFacts {
  // A device through which GL could reach a GPU at all. Without one, GL can only be a software
  // rasteriser, and nothing more need be asked (asking costs the whole GL set-up).
  bool gpu_device = false;
  // The renderer string of a GL context, when one could be made.
  std::optional<std::string_view> renderer;
};

// The user's own choice of renderer (set when not nullopt) always stands. Otherwise software
// drawing where GL would be a software rasteriser; where no GL context could be made on a
// machine with a GPU device, the platform finds its own way.
Renderer choose_renderer(std::optional<std::string_view> user_choice, const GlFacts& gl);

// Whether the window system need set up GL when it opens the display. It need not when the choice
// above is already software without asking GL anything (no GPU device, no choice of the user's):
// GL would then be set up only to be left unused, at a cost in start-up time and memory.
bool display_needs_gl(std::optional<std::string_view> user_choice, bool gpu_device);

}  // namespace shell
