#pragma once
// The desktop's text scale (GTK's gtk-xft-dpi, which the desktop's Xft/DPI sets) in a window's
// page. A browser's app window at that scale grows with it and zooms its page by the same factor,
// so the page keeps its CSS size and everything in it is drawn larger: window main does that,
// capped by the screen's work area. Popups and the sign-in window keep the size their opener gave
// them and grow only their text, as a browser's text size does.

#include <optional>

namespace shell {

struct LogicalSize {
  int width = 0, height = 0;
  bool operator==(const LogicalSize&) const = default;
};

// The text factors a desktop may ask for; one outside is taken as the nearer end, and a desktop
// that sets none (0 or less) asks for 1.
inline constexpr double kTextScaleMin = 0.5;
inline constexpr double kTextScaleMax = 3.0;
double text_scale_of(int xft_dpi);

struct WindowScaleFacts {
  int xft_dpi = -1;  // 1024 × dots per inch; 0 or less when the desktop sets none
  LogicalSize base;  // the window's size at scale 1, in logical pixels
  // What the window manager leaves free on the window's monitor (panels and docks taken off),
  // in logical pixels; none where the desktop tells none.
  std::optional<LogicalSize> work_area;
  // The factor by which the web view already multiplies its zoom level for the desktop's scale
  // (0 or less: none).
  double view_scale = 1.0;
  bool zoom_hotkeys = false;  // the view's zoom level is the user's (Ctrl+Plus and the like)
};

struct WindowScaleVerdict {
  LogicalSize window;      // fixed: the user does not resize it
  double page_zoom = 1.0;  // the desktop's share of the page's zoom; the user's level multiplies it
  // The zoom level to give the view so that its page zoom is `page_zoom`; none for a window whose
  // level is the user's.
  std::optional<double> view_level;
};

// A window below this is of no use; a work area smaller says more of a panel gone wrong than of
// the screen, and the window keeps this size.
inline constexpr LogicalSize kSmallestScaledWindow{400, 240};

// The base size times the text scale, each side capped by the work area: a window that does not
// fit is as large as fits, and its page's CSS size shrinks only on the side that did not fit.
// The zoom stays the text scale either way. The user's zoom keys act on top, not on the window.
WindowScaleVerdict decide_window_scale(const WindowScaleFacts& facts);

struct TextScaleFacts {
  int xft_dpi = -1;
  bool zoom_hotkeys = false;
};

struct TextScaleVerdict {
  bool text_only = false;  // zoom the text alone; false leaves the view's own page zoom
  double text_zoom = 1.0;  // the text's factor when text_only
};

// A window whose zoom keys are on keeps the web view's page zoom, which the user's zoom steps act
// on and which already carries the desktop's scale; every other one zooms only its text.
TextScaleVerdict decide_text_scale(const TextScaleFacts& facts);

}  // namespace shell
