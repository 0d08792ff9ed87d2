#include "shell/rules/accessible_window.h"

#include <algorithm>

namespace shell {

namespace {

constexpr std::string_view kDash = " \u2014 ";

bool blank(std::string_view text) {
  return std::ranges::all_of(text, [](unsigned char c) { return c <= ' '; });
}

}  // namespace

AccessibleWindowText accessible_window_text(const AccessibleWindowFacts& facts) {
  const std::string product(facts.product_name);
  switch (facts.phase) {
    case FramePhase::loading:
      return {product + std::string(kDash) + "loading", ""};
    case FramePhase::failed: {
      // A screen reader speaks a change of the active window's name, not of its description:
      // the reason is in the name, and only there, as the window's role and description follow
      // its name when the window is announced.
      std::string name = product + std::string(kDash) + "connection failed";
      if (blank(facts.reason)) return {name, ""};
      return {name + ": " + std::string(facts.reason), ""};
    }
    case FramePhase::loaded:
      break;
  }
  // A title that says nothing more than the product's name is not said twice.
  if (blank(facts.title) || facts.title == facts.product_name) return {product, ""};
  return {product + std::string(kDash) + std::string(facts.title), ""};
}

}  // namespace shell
