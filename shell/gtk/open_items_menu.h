#pragma once
// The context menu's items that open a link, an image or a media file somewhere else ("Open
// Link", "Open Link in New Window", "Open Image in New Window", and the video's and the audio's).
// WebKit's own would open them past the navigation rule, or ask `create` for a view with no
// gesture to spend; in their place go items of the same name that send the address where the
// rule says: a window of the program for the application's own origin, the browser otherwise.

#include <webkit/webkit.h>

#include <memory>

#include "gobject_ref.h"

namespace shell::gtk {

class Popups;

// For as long as the connection lives; `popups` is reached only while it is there.
SignalConnection route_open_items(WebKitWebView* view, std::weak_ptr<Popups*> popups);

}  // namespace shell::gtk
