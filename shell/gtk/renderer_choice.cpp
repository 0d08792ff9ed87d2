#include "renderer_choice.h"

#include <epoxy/gl.h>
#include <gtk/gtk.h>

#include <optional>
#include <string>

#include "gobject_ref.h"

namespace shell::gtk {

namespace {

constexpr const char* kRendererVariable = "GSK_RENDERER";
bool variable_is_ours = false;

// Mesa reaches a GPU through a DRM device, the NVIDIA driver through its own device node.
bool gpu_device_present() {
  return g_file_test("/dev/dri", G_FILE_TEST_IS_DIR) ||
         g_file_test("/dev/nvidiactl", G_FILE_TEST_EXISTS);
}

std::optional<std::string> gl_renderer_string(GdkDisplay* display) {
  GError* raw = nullptr;
  auto context = Ref<GdkGLContext>::adopt(gdk_display_create_gl_context(display, &raw));
  ErrorPtr create_error(raw);
  if (!context || !gdk_gl_context_realize(context.get(), &raw)) {
    ErrorPtr realize_error(raw);
    return std::nullopt;
  }
  gdk_gl_context_make_current(context.get());
  const auto* text = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  std::optional<std::string> renderer;
  if (text) renderer = text;
  gdk_gl_context_clear_current();
  return renderer;
}

}  // namespace

Renderer choose_display_renderer() {
  const char* user = g_getenv(kRendererVariable);
  GlFacts facts;
  facts.gpu_device = gpu_device_present();
  std::optional<std::string> renderer;
  if (!user && facts.gpu_device) renderer = gl_renderer_string(gdk_display_get_default());
  if (renderer) facts.renderer = *renderer;
  const Renderer choice =
      choose_renderer(user ? std::optional<std::string_view>(user) : std::nullopt, facts);
  if (choice == Renderer::software) {
    g_setenv(kRendererVariable, "cairo", TRUE);
    variable_is_ours = true;
  }
  return choice;
}

void forget_renderer_variable() {
  if (!variable_is_ours) return;
  g_unsetenv(kRendererVariable);
  variable_is_ours = false;
}

}  // namespace shell::gtk
