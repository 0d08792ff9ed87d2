#pragma once
// Work posted to a later turn of the event loop.

#include <functional>

namespace shell::gtk {

void post_to_loop(std::function<void()> work);

}  // namespace shell::gtk
