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
  WindowSettings s;
  s.traffic_light_position = LogicalPoint{8, 8};
  s.scroll_bar_style = ScrollBarStyle::fluent_overlay;
  s.devtools = false;  // given, but the default: asks for nothing
  EXPECT_TRUE(asks_beyond_default(s, "traffic_light_position"));
  EXPECT_TRUE(asks_beyond_default(s, "scroll_bar_style"));
  EXPECT_FALSE(asks_beyond_default(s, "devtools"));
  EXPECT_FALSE(asks_beyond_default(s, "no_such_field"));
}

}  // namespace
}  // namespace shell
