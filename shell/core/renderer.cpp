#include "shell/renderer.h"

#include <array>
#include <string>

#include "ascii.h"

namespace shell {

bool is_software_gl(std::string_view gl_renderer) {
  const std::string lower = ascii_lower(gl_renderer);
  static constexpr std::array<std::string_view, 5> kSoftware{"llvmpipe", "softpipe", "swrast",
                                                             "lavapipe", "software rasterizer"};
  for (std::string_view name : kSoftware) {
    if (lower.find(name) != std::string::npos) return true;
  }
  return false;
}

Renderer choose_renderer(std::optional<std::string_view> user_choice, const GlFacts& gl) {
  if (user_choice) return Renderer::platform_default;
  if (!gl.gpu_device) return Renderer::software;
  if (gl.renderer && is_software_gl(*gl.renderer)) return Renderer::software;
  return Renderer::platform_default;
}

bool display_needs_gl(std::optional<std::string_view> user_choice, bool gpu_device) {
  return user_choice || gpu_device;
}

}  // namespace shell
