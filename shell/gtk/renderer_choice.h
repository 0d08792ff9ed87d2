#pragma once
// Picks GTK's and WebKit's renderers before the first window is drawn (see shell/renderer.h).

#include "shell/renderer.h"

namespace shell::gtk {

// Reads the user's GSK_RENDERER and what the display's GL is, decides, and, for software
// drawing, has GTK draw its first window with its cairo renderer.
Renderer choose_display_renderer();

// GTK takes its renderer choice once, when the first window is realized: after that the
// variable that carried it is taken away again, so that no program we start inherits it.
void forget_renderer_variable();

}  // namespace shell::gtk
