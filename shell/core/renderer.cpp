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

std::optional<WebAcceleration> parse_web_acceleration(std::string_view text) {
  if (ascii_iequals(text, "always")) return WebAcceleration::always;
  if (ascii_iequals(text, "never")) return WebAcceleration::never;
  return std::nullopt;
}

RendererChoice choose_renderer(const UserRenderer& user, const GlFacts& gl) {
  const bool software_gl = !gl.gpu_device || (gl.renderer && is_software_gl(*gl.renderer));
  RendererChoice choice;
  if (!user.gtk && software_gl) choice.gtk = kSoftwareGlChoice.gtk;
  if (user.web) {
    choice.web = *user.web;
  } else if (!user.gtk && software_gl) {
    choice.web = kSoftwareGlChoice.web;
  }
  return choice;
}

bool display_needs_gl(const UserRenderer& user, bool gpu_device) {
  // No renderer string yet: with a GPU device, the choice that needs one is the platform's.
  const RendererChoice choice = choose_renderer(user, {gpu_device, std::nullopt});
  // GTK matches the names of its renderers without case.
  const bool gtk_on_cpu =
      user.gtk ? ascii_iequals(*user.gtk, "cairo") : choice.gtk == Renderer::software;
  return !gtk_on_cpu || choice.web != WebAcceleration::never;
}

}  // namespace shell
