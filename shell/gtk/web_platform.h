#pragma once
// The web side of the platform: network session, local origin, page scripts, web views.

#include <webkit/webkit.h>

#include <string>
#include <string_view>

#include "application_impl.h"

namespace shell::gtk {

GBytes* new_bytes(Bytes bytes);  // takes the bytes over without a copy

// Sets up the network session and the local origin's scheme; fails with a text.
Expected<Ok> prepare_web_platform(Application::Impl& app);

WebKitWebView* create_web_view(Application::Impl& app, const WindowSettings& settings,
                               WebKitUserContentManager* content);

// Runs before the page's own scripts, in the top-level document only.
void add_page_script(WebKitUserContentManager* content, const std::string& source);

// "local" for the application's local origin, otherwise scheme://host[:port] of the URI.
std::string origin_of(const Context& context, std::string_view uri);

// The absolute URL of a window's content: app paths resolve against the local origin.
std::string content_url(const Context& context, const std::string& url);

}  // namespace shell::gtk
