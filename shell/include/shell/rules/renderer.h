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

// Each of the user's choices stands, whatever the machine; a user who picks GTK's renderer alone
// gets WebKit's default with it, as before the program chose anything. Otherwise
// kSoftwareGlChoice where the platform says GL would be a software rasteriser (`software_gl`);
// where it cannot say so, the platform finds its own way.
RendererChoice choose_renderer(const UserRenderer& user, bool software_gl);

// Whether the window system need set up GL when it opens the display. It need not when, before
// GL is asked anything, both GTK and WebKit are to draw on the CPU: GL would then be set up only to
// be left unused, at a cost in start-up time and memory. WebKit accelerates only where GTK could
// set GL up. `software_gl`: what the platform knows of GL before asking it anything (whether it
// can only be a software rasteriser).
bool display_needs_gl(const UserRenderer& user, bool software_gl);

}  // namespace shell
