#pragma once
// window.open() from a window's page: which calls get a web view at all, which of them is a
// sign-in popup, and the size of a popup's window. Where each one goes is the navigation rule's.

#include <chrono>
#include <string>

#include "shell/rules/user_gestures.h"
#include "shell/seam/navigation.h"

namespace shell {

struct ViewSize {
  int width = 0, height = 0;
};

// How long a new window opened on no address (window.open('')) waits unseen for its script to
// give it one: long enough for a page that fetches the address first, short enough that an
// unused one does not linger.
inline constexpr std::chrono::seconds kHeldWindowWait{5};

// A popup whose page asked for no usable size.
inline constexpr ViewSize kPopupDefaultSize{500, 600};

// Whether WebKit's `create` gets a view. The navigation rule drops every window.open() that no
// gesture of the user's made, so none is worth a view; and a popup opens no popup of its own:
// sign-in flows do not need one. A gesture is WebKit's word and a real press that opened nothing
// yet, which this spends: one click, one window, however many a page asks for in its handler.
bool window_open_gets_view(bool user_gesture, bool from_popup, UserGestures& gestures,
                           UserGestures::Clock::time_point now);

// Where the view that `create` made came from: a page's window.open(), or a link or a form
// whose target is a new window (target="_blank"), which WebKit also opens through `create`.
enum class NewViewSource { window_open, link };

// What a new view asks for, told once WebKit has set its geometry. WebKit gives every new window
// a geometry, and a window.open() that asked for no size gets the opener's: so a popup is told
// by a size other than that, and one that asks for exactly the opener's size goes where a plain
// new window would. A link asks for no size at all, whatever geometry WebKit gives its window.
NavigationRequest window_open_request(std::string target, NewViewSource source, ViewSize asked,
                                      ViewSize opener);

// A popup opened with "noopener" cannot answer a sign-in: it goes where a plain new window would.
NavigationRequest noopener_request(std::string target);

// Where a new window that opened on no address first goes, asked as a window.open() of that
// address on the gesture that opened it: its script sets the address a moment after the click.
NavigationRequest held_window_request(std::string target);

// The popup window's size: what the page asked for, each side on its own.
ViewSize popup_window_size(ViewSize asked);

}  // namespace shell
