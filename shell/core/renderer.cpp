#include "shell/rules/renderer.h"

#include "ascii.h"

namespace shell {

std::optional<WebAcceleration> parse_web_acceleration(std::string_view text) {
  if (ascii_iequals(text, "always")) return WebAcceleration::always;
  if (ascii_iequals(text, "never")) return WebAcceleration::never;
  return std::nullopt;
}

RendererChoice choose_renderer(const UserRenderer& user, bool software_gl) {
  RendererChoice choice;
  if (!user.gtk && software_gl) choice.gtk = kSoftwareGlChoice.gtk;
  if (user.web) {
    choice.web = *user.web;
  } else if (!user.gtk && software_gl) {
    choice.web = kSoftwareGlChoice.web;
  }
  return choice;
}

bool display_needs_gl(const UserRenderer& user, bool software_gl) {
  // Where GL is not known to be software yet, the choice that would need to know is the
  // platform's.
  const RendererChoice choice = choose_renderer(user, software_gl);
  // GTK matches the names of its renderers without case.
  const bool gtk_on_cpu =
      user.gtk ? ascii_iequals(*user.gtk, "cairo") : choice.gtk == Renderer::software;
  return !gtk_on_cpu || choice.web != WebAcceleration::never;
}

}  // namespace shell
