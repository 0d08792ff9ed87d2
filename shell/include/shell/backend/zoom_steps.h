#pragma once
// The zoom levels a window steps through, as factors of the page's own size.

namespace shell {

inline constexpr double kZoomDefault = 1.0;
inline constexpr double kZoomMin = 0.3;
inline constexpr double kZoomMax = 3.0;

// The next level up or down from `level`; the end levels stay where they are. A level between
// two steps (one stored by an older build, say) moves to the nearer step in that direction.
double zoom_in(double level);
double zoom_out(double level);

// A stored level made usable: inside [kZoomMin, kZoomMax], the default for nonsense.
double clamp_zoom(double level);

}  // namespace shell
