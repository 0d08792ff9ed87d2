#pragma once
// Everything an application hands the shell once, at build time. Read-only afterwards.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "shell/assets.h"
#include "shell/window_settings.h"

namespace shell {

struct Identity {
  std::string product_name;  // also names the page API's global object
  std::string version;
  std::string identifier;  // reverse-DNS; names the web data and cache folders
};

struct WindowIcon {
  int size = 0;                        // square, in pixels
  std::span<const std::uint8_t> rgba;  // size * size * 4 bytes, not premultiplied
};

// A certificate trusted for one host on top of the system's trust (test and demo builds only).
struct TrustedCertificate {
  std::string host;  // without port
  std::string pem;
};

struct Context {
  Identity identity;
  std::vector<WindowSettings> windows;
  AssetTable assets;
  std::string local_scheme;     // the local origin is <local_scheme>://localhost/
  bool global_page_api = true;  // the page API as a property of every top-level page's window
  std::optional<WindowIcon> default_icon;
  std::optional<TrustedCertificate> trusted_certificate;
  // The origins of the remote content a window frames: the only ones that may show
  // notifications or ask for the camera, microphone or screen.
  std::vector<std::string> content_origins;
};

}  // namespace shell
