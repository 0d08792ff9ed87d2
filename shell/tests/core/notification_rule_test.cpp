/*
 * Checks that, of a list of page origins, the http and https ones may notify, in their order and
 * without repeats, and that an empty list gives none.
 */
#include "shell/rules/notification_rule.h"

#include <gtest/gtest.h>

namespace shell {
namespace {

TEST(NotificationRule, TheWebContentOriginsMayNotifyEachOnce) {
  const std::vector<std::string> page_origins{"https://app.example", "http://127.0.0.1:8080",
                                              "https://app.example", "local", "file://"};
  EXPECT_EQ(notifying_origins(page_origins),
            (std::vector<std::string>{"https://app.example", "http://127.0.0.1:8080"}));
  EXPECT_TRUE(notifying_origins({}).empty());
}

}  // namespace
}  // namespace shell
