#include "shell/rules/zoom_steps.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace shell {

namespace {

// The steps users know from browsers: small ones near 100 %, larger ones further out.
constexpr double kSteps[] = {0.3, 0.5,  0.67, 0.8, 0.9, 1.0, 1.1,
                             1.2, 1.33, 1.5,  1.7, 2.0, 2.4, 3.0};
// Levels this close count as equal, so that 1.2000001 read back from a file is the 1.2 step.
constexpr double kSame = 0.005;

}  // namespace

double zoom_in(double level) {
  level = clamp_zoom(level);
  const auto* next = std::find_if(std::begin(kSteps), std::end(kSteps),
                                  [&](double step) { return step > level + kSame; });
  return next == std::end(kSteps) ? kZoomMax : *next;
}

double zoom_out(double level) {
  level = clamp_zoom(level);
  const auto next = std::find_if(std::rbegin(kSteps), std::rend(kSteps),
                                 [&](double step) { return step < level - kSame; });
  return next == std::rend(kSteps) ? kZoomMin : *next;
}

double clamp_zoom(double level) {
  if (!std::isfinite(level) || level <= 0) return kZoomDefault;
  return std::clamp(level, kZoomMin, kZoomMax);
}

std::optional<double> starting_zoom(bool zoom_hotkeys, std::optional<double> remembered) {
  if (!zoom_hotkeys) return std::nullopt;
  return clamp_zoom(remembered.value_or(kZoomDefault));
}

ZoomChange zoom_change(ZoomKey key, double current, std::optional<double> remembered) {
  double level = kZoomDefault;
  switch (key) {
    case ZoomKey::in:
      level = zoom_in(current);
      break;
    case ZoomKey::out:
      level = zoom_out(current);
      break;
    case ZoomKey::reset:
      break;
  }
  level = clamp_zoom(level);
  return {level, remembered != level};
}

std::optional<ZoomKey> wheel_zoom(bool control, double dy) {
  if (!control || dy == 0) return std::nullopt;
  // Up (away from the user) zooms in, as in browsers.
  return dy < 0 ? ZoomKey::in : ZoomKey::out;
}

}  // namespace shell
