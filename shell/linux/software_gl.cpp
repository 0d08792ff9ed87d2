/*
 * Decides whether OpenGL is software-rendered, from a device check and the renderer's name.
 */
#include "shell/linux/software_gl.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <string>
#include <system_error>

namespace shell::linux_desktop {

bool is_software_renderer(std::string_view gl_renderer) {
  // Works on a lower-cased copy, changing A to Z only so that the locale plays no part. A
  // substring is enough: "LLVMpipe (LLVM 15)" matches "llvmpipe".
  std::string lower(gl_renderer);
  std::ranges::transform(lower, lower.begin(),
                         [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
  static constexpr std::array<std::string_view, 5> kSoftware{"llvmpipe", "softpipe", "swrast",
                                                             "lavapipe", "software rasterizer"};
  return std::ranges::any_of(
      kSoftware, [&](std::string_view name) { return lower.find(name) != std::string::npos; });
}

bool software_gl(const GlFacts& gl) {
  // A missing GPU device settles it before the renderer is looked at; an unset renderer gives
  // false.
  return !gl.gpu_device || (gl.renderer && is_software_renderer(*gl.renderer));
}

bool gpu_device_present() {
  // The static runs the lookup on the first call and keeps the answer, so a device node that
  // appears later goes unnoticed. The error_code overloads make a failed lookup count as absent
  // instead of throwing.
  static const bool present = [] {
    std::error_code error;
    return std::filesystem::is_directory("/dev/dri", error) ||
           std::filesystem::exists("/dev/nvidiactl", error);
  }();
  return present;
}

}  // namespace shell::linux_desktop
