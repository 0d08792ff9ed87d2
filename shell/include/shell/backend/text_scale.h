#pragma once
// The desktop's text scale (GTK's gtk-xft-dpi, which the desktop's Xft/DPI sets) in a window's
// page. The web view folds it into the page zoom, so a page in a fixed window gets a smaller CSS
// viewport (666 × 400 in a 1000 × 600 window at 1.5). A browser's text scale grows the text
// instead: the page keeps the window's CSS size and its text is drawn larger.

namespace shell {

struct TextScaleFacts {
  int xft_dpi = -1;           // 1024 × dots per inch; 0 or less when the desktop sets none
  bool zoom_hotkeys = false;  // the window's page zoom is the user's (Ctrl+Plus and the like)
};

struct TextScaleVerdict {
  bool text_only = false;  // zoom the text alone; false leaves the view's own page zoom
  double text_zoom = 1.0;  // the text's factor when text_only
};

// The text factors a desktop may ask for; one outside is taken as the nearer end.
inline constexpr double kTextScaleMin = 0.5;
inline constexpr double kTextScaleMax = 3.0;

// A window whose zoom keys are on keeps the web view's page zoom, which the user's zoom steps act
// on and which already carries the desktop's scale; every other window zooms only its text.
TextScaleVerdict decide_text_scale(const TextScaleFacts& facts);

}  // namespace shell
