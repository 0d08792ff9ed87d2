#include "shell/deep_link.h"

#include <gtest/gtest.h>

#include <vector>

namespace shell {
namespace {

constexpr const char* kApp = "https://app.example:8443";

TEST(DeepLink, OnlyALinkOnTheApplicationsOriginIsOpened) {
  const struct {
    std::vector<std::string> arguments;
    std::optional<std::string> opened;  // nothing: none to open
  } opened[] = {
      {{}, std::nullopt},
      {{"https://app.example:8443/inbox?id=4#top"}, "https://app.example:8443/inbox?id=4#top"},
      // As written: the origin is compared in its normal form, the page's own load normalises.
      {{"HTTPS://APP.example:8443/a"}, "HTTPS://APP.example:8443/a"},
      {{"https://app.example:8443/caf\u00e9"}, "https://app.example:8443/caf%C3%A9"},
  };
  for (const auto& c : opened) {
    auto link = deep_link(c.arguments, kApp);
    ASSERT_TRUE(link) << (c.arguments.empty() ? "" : c.arguments[0]) << ": " << link.error().text;
    EXPECT_EQ(link.value(), c.opened);
  }
}

TEST(DeepLink, AnythingElseIsRefusedWithItsReason) {
  const struct {
    std::vector<std::string> arguments;
    const char* reason;
  } refused[] = {
      {{"https://evil.example/inbox"}, "it is not on https://app.example:8443"},
      {{"http://app.example:8443/inbox"}, "it is not on"},
      {{"https://app.example/inbox"}, "it is not on"},
      {{"https://app.example:8443.evil.example/"}, "is not opened"},
      {{"https://user@app.example:8443/"}, "is not opened"},
      {{"https://app.example:8443/a b"}, "is not opened"},
      {{"file:///etc/passwd"}, "it is not on"},
      {{"/inbox"}, "is not opened"},
      {{"--hidden"}, "is not opened"},
      {{"https://app.example:8443/a", "https://app.example:8443/b"}, "one link at most, not 2"},
  };
  for (const auto& c : refused) {
    auto link = deep_link(c.arguments, kApp);
    ASSERT_FALSE(link) << c.arguments[0];
    EXPECT_NE(link.error().text.find(c.reason), std::string::npos)
        << c.arguments[0] << ": " << link.error().text;
  }
}

}  // namespace
}  // namespace shell
