#include "renderer_choice.h"

#include <epoxy/gl.h>
#include <errno.h>
#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "gobject_ref.h"
#include "shell/child_process.h"
#include "shell/linux/program_file.h"
#include "shell/linux/software_gl.h"

namespace shell::gtk {

namespace {

constexpr const char* kRendererVariable = "GSK_RENDERER";
bool variable_is_ours = false;
// GTK reads its debug flags as it opens a display; "gl-disable" keeps it from setting up GL there
// only to pick a visual. WebKit's web processes open a display of their own and inherit the
// variable, which spares them the same; the user's programs that we start do not. A user's own
// flags are left alone.
constexpr const char* kDebugVariable = "GDK_DEBUG";
bool gl_disabled_here = false;

// The user's (or a benchmark's) choice of WebKit's hardware acceleration, "always" or "never",
// beside GTK's own GSK_RENDERER: each of the four pairs can be had without a rebuild.
constexpr const char* kWebAccelerationVariable = "SHELL_WEB_ACCELERATION";

// Read once, before the choice sets GSK_RENDERER itself.
struct UserSettings {
  std::optional<std::string> gtk;
  std::optional<WebAcceleration> web;

  UserRenderer view() const {
    return {gtk ? std::optional<std::string_view>(*gtk) : std::nullopt, web};
  }
};

UserSettings read_user_settings() {
  UserSettings user;
  if (const char* gtk = g_getenv(kRendererVariable)) user.gtk = gtk;
  if (const char* web = g_getenv(kWebAccelerationVariable)) {
    user.web = parse_web_acceleration(web);
    if (!user.web) {
      std::fprintf(stderr, "%s: %s=%s is neither \"always\" nor \"never\"; left to the program\n",
                   std::string(linux_desktop::program_name()).c_str(), kWebAccelerationVariable,
                   web);
    }
  }
  return user;
}

UserRenderer user_renderer() {
  static const UserSettings user = read_user_settings();
  return user.view();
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

// WebKit asks GTK for GL as its first web context is made, and warns that GTK "failed" to set
// GL up where GTK was told not to. That warning is dropped; every other message goes on to the
// handler that was in place.
void make_web_context_without_gl_warning() {
  // GLib hands back the previous default handler without its data: ours is the plain default.
  static GLogFunc previous = nullptr;
  previous = g_log_set_default_handler(
      [](const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer) {
        if (message && g_str_has_prefix(message,
                                        "Disabled hardware acceleration because GTK "
                                        "failed to initialize GL")) {
          return;
        }
        previous(domain, level, message, nullptr);
      },
      nullptr);
  webkit_web_context_get_default();
  g_log_set_default_handler(previous, nullptr);
}

}  // namespace

void prepare_display_renderer() {
  // GL is asked nothing yet: only the device says anything.
  const bool software_gl = linux_desktop::software_gl({linux_desktop::gpu_device_present(), {}});
  if (g_getenv(kDebugVariable) || display_needs_gl(user_renderer(), software_gl)) return;
  g_setenv(kDebugVariable, "gl-disable", TRUE);
  withhold_from_children(kDebugVariable);
  gl_disabled_here = true;
}

RendererChoice choose_display_renderer() {
  if (gl_disabled_here) make_web_context_without_gl_warning();
  const UserRenderer user = user_renderer();
  linux_desktop::GlFacts facts;
  facts.gpu_device = linux_desktop::gpu_device_present();
  std::optional<std::string> renderer;
  // A user's GTK renderer decides without GL's answer (see choose_renderer).
  if (!user.gtk && facts.gpu_device) renderer = gl_renderer_string(gdk_display_get_default());
  if (renderer) facts.renderer = *renderer;
  const RendererChoice choice = choose_renderer(user, linux_desktop::software_gl(facts));
  if (choice.gtk != Renderer::platform_default) {
    g_setenv(kRendererVariable, choice.gtk == Renderer::software ? "cairo" : "gl", TRUE);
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
