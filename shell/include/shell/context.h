#pragma once
// Everything an application hands the shell once, at build time. Read-only afterwards.

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "shell/access.h"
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

// A certificate trusted for its hosts on top of the system's trust (test and demo builds only).
struct TrustedCertificate {
  std::vector<std::string> hosts;  // without port
  std::string pem;
};

// The frame in which a window's page shows the remote application.
struct WatchedFrame {
  std::string window;  // the window's label
  std::string url;     // the frame's address as it is requested: scheme://host[:port]/
  std::chrono::milliseconds no_answer{60000};  // the page's own wait before it gives up
};

struct Context {
  Identity identity;
  std::vector<WindowSettings> windows;
  AssetTable assets;
  std::string local_scheme;  // the local origin is <local_scheme>://localhost/
  // Where a window's app paths are shown: empty for the local origin, or a URL ending in "/" on
  // the first page origin. Pages under it are the application's own: their bytes come from the
  // asset table, shown under that URL without asking the network. The window's page and the
  // remote application that it frames are then one site, which the web view needs in order to
  // keep the frame's storage beyond the run and to show it its SameSite cookies.
  std::string own_pages_url;
  bool global_page_api = true;  // the page API as a property of every top-level page's window
  std::optional<WindowIcon> default_icon;
  std::optional<TrustedCertificate> trusted_certificate;
  // The origins besides the local one that a window's own page may be on (scheme://host[:port]),
  // the remote application's first. A page elsewhere never becomes a window's page, and calls
  // from one are refused. They are also the only origins that may show notifications.
  std::vector<std::string> page_origins;
  // The schemes whose URLs links and new windows may hand to the user's browser.
  std::vector<std::string> browser_schemes{"http", "https"};
  // When a window's web process dies three times within a minute, the window loads its content
  // with this query instead of reloading it as it does before: the page shows its failure screen.
  std::string gave_up_query = "gave-up";
  // Cameras and microphones are WebKit's stand-ins, for tests.
  bool mock_capture_devices = false;
  // Whether a page may open the web inspector (the webview module's toggle).
  bool developer_tools = false;
  // The first document of each load of this frame is watched, and the window's page told what
  // became of it: the event "shell://frame" (frame_watch.h).
  std::optional<WatchedFrame> watched_frame;
  // Which pages may call which plug-in commands; by default none may call any.
  AccessRules access_rules;
  // What the program was started with, after its name. A later start hands its own over to the
  // running one (the builder's start handler has both).
  std::vector<std::string> arguments;
};

}  // namespace shell
