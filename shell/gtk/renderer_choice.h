#pragma once
// Picks GTK's and WebKit's renderers before the first window is drawn (see shell/rules/renderer.h).

#include "shell/rules/renderer.h"

namespace shell::gtk {

// Before the display opens: where drawing will be software whatever GL is (see
// display_needs_gl), has GTK, here and in WebKit's web processes, open its display without
// setting up GL. Programs started for the user do not inherit that.
void prepare_display_renderer();

// Once the display is open: reads the user's GSK_RENDERER and SHELL_WEB_ACCELERATION and what the
// display's GL is, decides, and, where the program chooses GTK's renderer, has GTK draw its first
// window with the renderer it names (cairo or GL). The web views carry out the choice's WebKit
// half.
RendererChoice choose_display_renderer();

// GTK takes its renderer choice once, when the first window is realized: after that the
// variable that carried it is taken away again, so that no program we start inherits it.
void forget_renderer_variable();

}  // namespace shell::gtk
