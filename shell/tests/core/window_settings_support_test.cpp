/*
 * Checks how refused_setting picks, from a list of unsupported field names, the one to report for
 * a settings record. Each check expects either a field name or nullopt, which means nothing is
 * refused. The first test builds a fresh record for every case, while the second keeps changing
 * one record, so its checks depend on their order.
 */
#include "window_settings_support.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>

namespace shell {
namespace {

TEST(RefusedSetting, NamesTheFirstUnsupportedFieldAskedForBeyondItsDefault) {
  struct Case {
    const char* what;
    std::function<void(WindowSettings&)> set;
    std::optional<std::string> refused;
  } cases[] = {
      {"the defaults", [](WindowSettings&) {}, std::nullopt},
      {"a supported field", [](WindowSettings& s) { s.resizable = false; }, std::nullopt},
      {"an unsupported field at its default", [](WindowSettings& s) { s.center = false; },
       std::nullopt},
      {"an unsupported field", [](WindowSettings& s) { s.always_on_top = true; }, "always_on_top"},
      {"an optional field given", [](WindowSettings& s) { s.x = 0; }, "x"},
      {"two: the record's first",
       [](WindowSettings& s) {
         // x is assigned last yet is the name expected, so the order of assignment does not decide
         // the answer.
         s.always_on_top = true;
         s.x = 10;
       },
       "x"},
      {"a true default turned off", [](WindowSettings& s) { s.maximizable = false; },
       "maximizable"},
      {"a maximum on a resizable window", [](WindowSettings& s) { s.max_width = 900; },
       "max_width"},
      {"a maximum on a fixed window",
       [](WindowSettings& s) {
         // With resizing off, the maximum of 900 is accepted although max_width is on the list;
         // the same 900 on a resizable window is refused.
         s.resizable = false;
         s.max_width = 900;
         s.max_height = 500;
       },
       std::nullopt},
  };
  constexpr auto unsupported =
      std::to_array<std::string_view>({"x", "always_on_top", "center", "maximizable", "max_width"});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WindowSettings settings;
    c.set(settings);
    EXPECT_EQ(refused_setting(settings, unsupported), c.refused);
  }
}

TEST(RefusedSetting, ComparesWithTheDefaultNotWithWhetherAValueIsGiven) {
  // no_such_field is never reported, and the names listed after it must still be found.
  constexpr auto unsupported = std::to_array<std::string_view>(
      {"devtools", "no_such_field", "traffic_light_position", "scroll_bar_style"});
  WindowSettings s;
  s.devtools = false;  // given, but the default: asks for nothing
  EXPECT_EQ(refused_setting(s, unsupported), std::nullopt);
  s.scroll_bar_style = ScrollBarStyle::fluent_overlay;
  EXPECT_EQ(refused_setting(s, unsupported), "scroll_bar_style");
  // scroll_bar_style is still set here, so two fields now qualify and only one is named.
  s.traffic_light_position = LogicalPoint{8, 8};
  EXPECT_EQ(refused_setting(s, unsupported), "traffic_light_position");
}

}  // namespace
}  // namespace shell
