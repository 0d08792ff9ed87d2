// Accelerators as pages write them, in the desktop's key names.

#include "accelerator.h"

#include <gtest/gtest.h>

#include <optional>

namespace shell {
namespace {

// Each row pairs a written form with its parse, or nullopt where it must be refused. Modifier
// aliases are matched in any case and letter keys come out lower-case. In "Ctrl++" the last plus
// is the key itself, while "Ctrl+" has no key. A repeated modifier, a second key and an unknown
// name are all errors.
TEST(Accelerator, AsPagesWriteThem) {
  const struct {
    const char* written;
    std::optional<Accelerator> parsed;
  } cases[] = {
      {"CmdOrCtrl+Q", Accelerator{{"Control"}, "q"}},
      {"ctrl+shift+S", Accelerator{{"Control", "Shift"}, "s"}},
      {"Alt+F4", Accelerator{{"Alt"}, "F4"}},
      {"Super+Space", Accelerator{{"Super"}, "space"}},
      {"Ctrl++", Accelerator{{"Control"}, "plus"}},
      {"Shift+PageDown", Accelerator{{"Shift"}, "Page_Down"}},
      {"F12", Accelerator{{}, "F12"}},
      {"", std::nullopt},
      {"Ctrl+", std::nullopt},
      {"Ctrl+Ctrl+Q", std::nullopt},
      {"Hyper+Q", std::nullopt},
      {"Ctrl+Q+W", std::nullopt},
      {"Ctrl+F25", std::nullopt},
      {"Ctrl+Schnee", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.written);
    auto parsed = parse_accelerator(c.written);
    // Stops the test on a mismatch, since the lines below read the error or both values and need
    // the two sides to agree.
    ASSERT_EQ(parsed.has_value(), c.parsed.has_value());
    if (!parsed) {
      EXPECT_EQ(parsed.error().text, std::string("invalid accelerator `") + c.written + "`");
      continue;
    }
    EXPECT_EQ(parsed.value(), *c.parsed);
  }
}

}  // namespace
}  // namespace shell
