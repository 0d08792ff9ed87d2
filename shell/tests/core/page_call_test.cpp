#include "page_call.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

namespace shell {
namespace {

const std::string kKey = "0123456789abcdef0123456789abcdef";

struct MessageCase {
  const char* what;
  std::string message;
  std::optional<PageCall> expected;  // nothing: the message must be dropped
};

std::string with_key(std::string_view rest) {
  return R"({"key":")" + kKey + R"(",)" + std::string(rest) + "}";
}

TEST(ParsePageCall, TakesOnlyWellFormedMessagesWithThisRunsKey) {
  const MessageCase cases[] = {
      {"args object", with_key(R"("name":"open_url","args":{"url":"https://x"})"),
       PageCall{"open_url", Json{{"url", "https://x"}}}},
      {"bytes", with_key(R"("name":"upload","bytes":[0,1,127,255])"),
       PageCall{"upload", Bytes{0, 1, 127, 255}}},
      {"empty bytes", with_key(R"("name":"upload","bytes":[])"), PageCall{"upload", Bytes{}}},
      {"wrong key", R"({"key":"0123456789abcdef0123456789abcdee","name":"close_app","args":{}})",
       std::nullopt},
      {"missing key", R"({"name":"close_app","args":{}})", std::nullopt},
      {"shorter key", R"({"key":"0123456789abcdef","name":"close_app","args":{}})", std::nullopt},
      {"longer key", R"({"key":")" + kKey + R"(0","name":"close_app","args":{}})", std::nullopt},
      {"empty key", R"({"key":"","name":"close_app","args":{}})", std::nullopt},
      {"key not a string", R"({"key":1,"name":"close_app","args":{}})", std::nullopt},
      {"not JSON", "close_app", std::nullopt},
      {"truncated JSON", with_key(R"("name":"close_app","args":{})").substr(10), std::nullopt},
      {"JSON array", R"([")" + kKey + R"(","close_app"])", std::nullopt},
      {"JSON string", R"(")" + kKey + R"(")", std::nullopt},
      {"name missing", with_key(R"("args":{})"), std::nullopt},
      {"name a number", with_key(R"("name":5,"args":{})"), std::nullopt},
      {"name null", with_key(R"("name":null,"args":{})"), std::nullopt},
      {"byte above 255", with_key(R"("name":"upload","bytes":[1,256])"), std::nullopt},
      {"byte negative", with_key(R"("name":"upload","bytes":[1,-1])"), std::nullopt},
      {"byte not whole", with_key(R"("name":"upload","bytes":[1.5])"), std::nullopt},
      {"byte a string", with_key(R"("name":"upload","bytes":["1"])"), std::nullopt},
      // Values that only fit a wider integer must not wrap round into a byte.
      {"byte of 2^32", with_key(R"("name":"upload","bytes":[4294967296])"), std::nullopt},
      {"byte of 2^32 + 255", with_key(R"("name":"upload","bytes":[4294967551])"), std::nullopt},
      {"byte of 2^64 - 1", with_key(R"("name":"upload","bytes":[18446744073709551615])"),
       std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.what) + ": " + c.message);
    const auto call = parse_page_call(c.message, kKey);
    EXPECT_EQ(call.has_value(), c.expected.has_value());
    if (!call || !c.expected) {
      if (call && std::holds_alternative<Bytes>(call->args)) {
        ADD_FAILURE() << "taken as " << testing::PrintToString(std::get<Bytes>(call->args));
      }
      continue;
    }
    EXPECT_EQ(call->name, c.expected->name);
    EXPECT_EQ(call->args, c.expected->args);
  }
}

TEST(ParsePageCall, NothingPassesWhenNoKeyIsConfigured) {
  const std::string messages[] = {
      R"({"key":"","name":"close_app","args":{}})",
      R"({"name":"close_app","args":{}})",
      with_key(R"("name":"close_app","args":{})"),
  };
  for (const auto& message : messages) {
    SCOPED_TRACE(message);
    EXPECT_FALSE(parse_page_call(message, "").has_value());
  }
}

TEST(PageApiScript, FillsInGlobalChannelKeyAndCallbacks) {
  const std::string script = page_api_script("demoapp", "demoapp-ipc", kKey, "__events_x");
  EXPECT_NE(script.find(R"("demoapp")"), std::string::npos);
  EXPECT_NE(script.find(R"("demoapp-ipc")"), std::string::npos);
  EXPECT_NE(script.find('"' + kKey + '"'), std::string::npos);
  EXPECT_NE(script.find(R"("__events_x")"), std::string::npos);
  for (const char* placeholder : {"@GLOBAL@", "@CHANNEL@", "@KEY@", "@CALLBACKS@"}) {
    EXPECT_EQ(script.find(placeholder), std::string::npos) << placeholder << " left in";
  }
}

TEST(RandomKey, Gives128BitsAsHexAndNeverTheSameTwice) {
  std::set<std::string> seen;
  for (int i = 0; i < 8; ++i) {
    const std::string key = random_key();
    EXPECT_EQ(key.size(), 32u) << key;
    EXPECT_EQ(key.find_first_not_of("0123456789abcdef"), std::string::npos) << key;
    EXPECT_TRUE(seen.insert(key).second) << "repeated " << key;
  }
}

TEST(ReplyEnvelope, IsJsonWithOkAndTheValue) {
  const struct {
    bool ok;
    Json value;
  } cases[] = {
      {true, nullptr},
      {false, "Command nope not found"},
      {true, Json::parse(R"({"a":[1,2,{"b":"\u0000\"}"}]})")},
      {false, Json::parse("-1.5")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value.dump());
    const Json envelope = Json::parse(reply_envelope(c.ok, c.value.dump()), nullptr, false);
    ASSERT_FALSE(envelope.is_discarded());
    EXPECT_EQ(envelope, (Json{{"ok", c.ok}, {"value", c.value}}));
  }
}

}  // namespace
}  // namespace shell
