/*
 * Derives a text scale from the desktop's Xft DPI and applies it to the window's size and the
 * page's zoom. Both verdicts go through text_scale_of, so they share one clamped scale.
 */
#include "shell/rules/text_scale.h"

#include <algorithm>
#include <cmath>

namespace shell {

namespace {

// The setting counts in 1024ths of a dot per inch: 147456 / 98304 gives 1.5 before clamping.
constexpr double kUnscaledDpi = 96.0 * 1024.0;

int scaled_side(int base, double scale, std::optional<int> free, int smallest) {
  const int wanted = static_cast<int>(std::lround(base * scale));
  if (!free) return wanted;
  // Wanting 1200 with 1000 free gives 1000. With only 300 free and a smallest of 400 it gives 400,
  // but a wanted 350 stays 350, never enlarged.
  return std::min(wanted, std::max(*free, std::min(smallest, wanted)));
}

}  // namespace

double text_scale_of(int xft_dpi) {
  const double scale = xft_dpi > 0 ? xft_dpi / kUnscaledDpi : 1.0;
  return std::clamp(scale, kTextScaleMin, kTextScaleMax);
}

WindowScaleVerdict decide_window_scale(const WindowScaleFacts& facts) {
  const double scale = text_scale_of(facts.xft_dpi);
  const auto& area = facts.work_area;
  WindowScaleVerdict verdict;
  verdict.window = {
      scaled_side(facts.base.width, scale, area ? std::optional(area->width) : std::nullopt,
                  kSmallestScaledWindow.width),
      scaled_side(facts.base.height, scale, area ? std::optional(area->height) : std::nullopt,
                  kSmallestScaledWindow.height)};
  verdict.page_zoom = scale;
  if (!facts.zoom_hotkeys) {
    // Guards the division below; a zero, negative or non-finite view scale counts as 1.
    const bool view_scales = std::isfinite(facts.view_scale) && facts.view_scale > 0;
    verdict.view_level = scale / (view_scales ? facts.view_scale : 1.0);
  }
  return verdict;
}

TextScaleVerdict decide_text_scale(const TextScaleFacts& facts) {
  if (facts.zoom_hotkeys) return {};
  return {true, text_scale_of(facts.xft_dpi)};
}

}  // namespace shell
