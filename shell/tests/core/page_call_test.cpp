#include "page_call.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <variant>

#include "fake_platform.h"
#include "shell/rules/page_call_limit.h"

namespace shell {
namespace {

using Args = std::variant<std::string, Bytes>;

struct MessageCase {
  const char* what;
  std::string name;
  Args args;
  std::optional<Payload> expected;  // nothing: the call must be refused
};

TEST(ParsePageCall, TakesJsonArgumentsOrBytesWithinTheLimit) {
  // Valid JSON all the same, so that only the size can refuse it.
  std::string just_over(kPageCallLimit - 3 - 2 + 1, ' ');
  just_over += "{}";
  const MessageCase cases[] = {
      {"args object", "open_url", std::string(R"({"url":"https://x"})"),
       Json{{"url", "https://x"}}},
      {"args of any JSON type", "set_badge", std::string("[1,null]"), Json::parse("[1,null]")},
      {"bytes", "upload", Bytes{0, 1, 127, 255}, Bytes{0, 1, 127, 255}},
      {"empty bytes", "upload", Bytes{}, Bytes{}},
      {"empty name", "", std::string("{}"), Json::object()},
      {"not JSON", "close_app", std::string("close_app"), std::nullopt},
      {"truncated JSON", "close_app", std::string(R"({"a":)"), std::nullopt},
      {"no text at all", "close_app", std::string(), std::nullopt},
      {"two values", "close_app", std::string("{} {}"), std::nullopt},
      {"text a byte over the limit with its name", "abc", just_over, std::nullopt},
      {"bytes at the limit with their name", "abc", Bytes(kPageCallLimit - 3),
       Bytes(kPageCallLimit - 3)},
      {"bytes a byte over the limit", "", Bytes(kPageCallLimit + 1), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto call = parse_page_call(c.name, c.args);
    ASSERT_EQ(call.has_value(), c.expected.has_value());
    if (!call) continue;
    EXPECT_EQ(call->name, c.name);
    EXPECT_EQ(call->args, *c.expected);
  }
}

TEST(PageApiScript, FillsInGlobalAndCallbacks) {
  const std::string script = page_api_script("demoapp", "__events_x");
  EXPECT_NE(script.find(R"("demoapp")"), std::string::npos);
  EXPECT_NE(script.find(R"("__events_x")"), std::string::npos);
  for (const char* placeholder : {"@GLOBAL@", "@CALLBACKS@"}) {
    EXPECT_EQ(script.find(placeholder), std::string::npos) << placeholder << " left in";
  }
}

TEST(RandomKey, Gives128BitsAsHexAndNeverTheSameTwice) {
  testing::FakePlatform platform;
  std::set<std::string> seen;
  for (int i = 0; i < 8; ++i) {
    const std::string key = random_key(platform);
    EXPECT_EQ(key.size(), 32u) << key;
    EXPECT_EQ(key.find_first_not_of("0123456789abcdef"), std::string::npos) << key;
    EXPECT_TRUE(seen.insert(key).second) << "repeated " << key;
  }
}

}  // namespace
}  // namespace shell
