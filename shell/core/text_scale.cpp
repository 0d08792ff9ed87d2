#include "shell/backend/text_scale.h"

#include <algorithm>

namespace shell {

namespace {

constexpr double kUnscaledDpi = 96.0 * 1024.0;

}  // namespace

TextScaleVerdict decide_text_scale(const TextScaleFacts& facts) {
  if (facts.zoom_hotkeys) return {};
  const double scale = facts.xft_dpi > 0 ? facts.xft_dpi / kUnscaledDpi : 1.0;
  return {true, std::clamp(scale, kTextScaleMin, kTextScaleMax)};
}

}  // namespace shell
