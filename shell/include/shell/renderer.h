#pragma once
// Which renderers draw the window: GTK's, and WebKit's compositing of the pages. On a machine
// without a GPU, OpenGL runs on a software rasteriser. There, as measured (bench/interaction.sh),
// WebKit's pages answer keys, clicks and scrolling soonest when WebKit draws them on the CPU and
// GTK puts them on the screen with GL: WebKit's own GL compositing over the rasteriser is the
// slowest, and GTK's cairo renderer lets clicks overtake the keys typed before them. On real
// hardware both keep their defaults.

#include <optional>
#include <string_view>

namespace shell {

// GTK's renderer: the platform's own pick (or the user's GSK_RENDERER), its cairo renderer, or its
// GL renderer.
enum class Renderer { platform_default, software, gl };

// WebKit's hardware acceleration policy for the pages: WebKit's default, or set either way.
enum class WebAcceleration { platform_default, always, never };

struct RendererChoice {
  Renderer gtk = Renderer::platform_default;
  WebAcceleration web = WebAcceleration::platform_default;

  bool operator==(const RendererChoice&) const = default;
};

// What the program draws with where GL would be a software rasteriser and the user chose
// nothing. The one place to change when measurements favour another pair.
inline constexpr RendererChoice kSoftwareGlChoice{Renderer::gl, WebAcceleration::never};

// Whether an OpenGL renderer string names a software rasteriser (Mesa's llvmpipe, softpipe,
// swrast, lavapipe, or a "software rasterizer").
bool is_software_gl(std::string_view gl_renderer);

// The user's own choices; each is unset when not made.
struct UserRenderer {
  // GTK's renderer by name, as GSK_RENDERER gives it: GTK reads the variable itself.
  std::optional<std::string_view> gtk;
  // WebKit's hardware acceleration.
  std::optional<WebAcceleration> web;
};

// "always" or "never", as a user writes the choice of WebKit's hardware acceleration; nothing for
// any other text.
std::optional<WebAcceleration> parse_web_acceleration(std::string_view text);

// What the platform found out about OpenGL on this machine.
struct GlFacts {
  // A device through which GL could reach a GPU at all. Without one, GL can only be a software
  // rasteriser, and nothing more need be asked (asking costs the whole GL set-up).
  bool gpu_device = false;
  // The renderer string of a GL context, when one could be made.
  std::optional<std::string_view> renderer;
};

// Each of the user's choices stands, whatever the machine; a user who picks GTK's renderer alone
// gets WebKit's default with it, as before the program chose anything. Otherwise
// kSoftwareGlChoice where GL would be a software rasteriser; where no GL context could be made
// on a machine with a GPU device, the platform finds its own way.
RendererChoice choose_renderer(const UserRenderer& user, const GlFacts& gl);

// Whether the window system need set up GL when it opens the display. It need not when, before
// GL is asked anything, both GTK and WebKit are to draw on the CPU: GL would then be set up only to
// be left unused, at a cost in start-up time and memory. WebKit accelerates only where GTK could
// set GL up.
bool display_needs_gl(const UserRenderer& user, bool gpu_device);

}  // namespace shell
