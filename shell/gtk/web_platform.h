#pragma once
// The web side of the platform: network session, local origin, web views.

#include <webkit/webkit.h>

#include <string>

#include "gobject_ref.h"
#include "shell/assets.h"
#include "shell/context.h"
#include "shell/expected.h"
#include "shell/rules/renderer.h"
#include "shell/seam/platform.h"
#include "shell/window_settings.h"

namespace shell::gtk {

class GtkBackend;

BytesPtr new_bytes(Bytes bytes);  // takes the bytes over without a copy

// The session every web view shares: persistent web data under the XDG folders named by the
// identifier (or ephemeral for private browsing), and the pinned certificate of test builds.
Expected<Ref<WebKitNetworkSession>> make_network_session(const Context& context,
                                                         const Platform& platform);

// The local origin: the context's scheme, secure and local, answered by the backend.
void register_local_scheme(GtkBackend& backend);

// `acceleration`: WebKit's hardware acceleration policy, as the renderer choice set it (pages
// composite on the CPU too where GTK draws the window there). `mock_capture`: cameras and
// microphones are WebKit's stand-ins (test builds).
WebKitWebView* create_web_view(WebKitNetworkSession* session, const WindowSettings& settings,
                               WebKitUserContentManager* content, WebAcceleration acceleration,
                               bool mock_capture);

}  // namespace shell::gtk
