/*
 * Exercises how capabilities resolve into access rules and what those rules then allow. Most tests
 * build a capability with capability(), change a field or two, pass it through resolved() and
 * question the result with a calling page or a URL. The first test instead checks the command
 * table that the rules' keys come from.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "command_table.h"
#include "shell/access.h"

namespace shell {
namespace {

// Grants to window "main", for local pages and one remote pattern, so each permission that covers
// a command yields two entries.
Capability capability(std::vector<std::string> permissions) {
  Capability c;
  c.identifier = "test";
  c.windows = {"main"};
  c.local = true;
  c.remote_urls = {"https://app.example/*"};
  c.permissions = std::move(permissions);
  return c;
}

AccessRules resolved(std::vector<Capability> capabilities) {
  auto rules = AccessRules::resolve(capabilities);
  // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used here.
  // After a failure the caller gets empty rules, which refuse everything.
  EXPECT_TRUE(rules) << rules.error().text;
  return rules ? std::move(rules).value() : AccessRules{};
}

const CallingPage kLocal{"main", "main", true, "app://localhost/index.html"};
const CallingPage kRemote{"main", "main", false, "https://app.example/inbox"};

TEST(AccessRules, EveryKeyOfTheTableNamesAModuleAndACommand) {
  std::vector<std::string> keys;
  for (const CommandSpec& spec : command_table()) {
    EXPECT_FALSE(spec.module.empty());
    EXPECT_FALSE(spec.command.empty());
    // The bar separates module from command in a key such as "plugin:path|join", so a command must
    // not contain one.
    EXPECT_EQ(spec.command.find('|'), std::string_view::npos);
    keys.push_back(spec.key());
  }
  // Sorting puts equal keys side by side, which is all adjacent_find can detect.
  std::ranges::sort(keys);
  EXPECT_EQ(std::ranges::adjacent_find(keys), keys.end()) << "a key is listed twice";
}

TEST(AccessRules, NoRulesRefuseEverything) {
  const AccessRules none;
  EXPECT_FALSE(none.allows("plugin:window|inner_size", kLocal));
  EXPECT_FALSE(none.scope("opener").admits("https://example.com/"));
}

TEST(AccessRules, EntriesComeLocalThenRemotePerGrantingPermission) {
  const auto rules =
      resolved({capability({"core:window:default", "opener:default", "opener:allow-open-url"})});
  const auto inner = rules.entries("plugin:window|inner_size");
  ASSERT_EQ(inner.size(), 2u);
  EXPECT_TRUE(inner[0].local);
  EXPECT_FALSE(inner[1].local);
  EXPECT_EQ(inner[1].url_pattern, "https://app.example/*");
  const auto open = rules.entries("plugin:opener|open_url");
  // Two permissions here grant open_url, "opener:default" and "opener:allow-open-url", each with a
  // local and a remote entry: 2 x 2 = 4, local ones at 0 and 2.
  ASSERT_EQ(open.size(), 4u);
  for (std::size_t i = 0; i < open.size(); ++i) EXPECT_EQ(open[i].local, i % 2 == 0);
  // The table lists no permission for open_path, so no grant reaches it.
  EXPECT_TRUE(rules.entries("plugin:opener|open_path").empty());
}

// The denial sits in a second capability that grants nothing, which shows that it cuts across
// capabilities. It takes away only its own set: the path command from "core:default" stays
// allowed.
TEST(AccessRules, ADeniedSetWinsOverAGrant) {
  auto denying = capability({"core:default"});
  denying.identifier = "deny";
  denying.permissions.clear();
  denying.denied = {"core:window:default"};
  const auto rules = resolved({capability({"core:default"}), denying});
  EXPECT_FALSE(rules.allows("plugin:window|inner_size", kLocal));
  EXPECT_TRUE(rules.allows("plugin:path|join", kLocal));
}

TEST(AccessRules, WebViewPatternsAdmitByTheViewsLabel) {
  auto c = capability({"core:path:default"});
  // With no window patterns left, only the view's label can match: "side-1" fits "side-*" even
  // though its window "other" is named nowhere.
  c.windows = {};
  c.webviews = {"side-*"};
  const auto rules = resolved({c});
  EXPECT_TRUE(rules.allows("plugin:path|join", {"other", "side-1", true, ""}));
  EXPECT_FALSE(rules.allows("plugin:path|join", {"main", "main", true, ""}));
}

TEST(AccessRules, ResolvingFailsWithAClearText) {
  struct Case {
    const char* what;
    Capability capability;
    const char* text;
  };
  // Each case spoils one thing in an otherwise valid capability, so the failure can have no other
  // cause. The expected text is a fragment to be found in the error, not the whole message.
  auto bad_window = capability({"core:default"});
  bad_window.windows = {"ma[in"};
  auto bad_url = capability({"core:default"});
  bad_url.remote_urls = {"https://app.example/(x)"};
  auto bad_scope = capability({"opener:default"});
  bad_scope.scopes = {{"opener", {"https://*"}, {"no-scheme"}}};
  const Case cases[] = {
      {"window glob", bad_window, "unterminated set"},
      {"remote pattern", bad_url, "unsupported syntax"},
      {"unknown permission", capability({"core:window:allow-fly"}), "core:window:allow-fly"},
      {"scope pattern", bad_scope, "no-scheme"},
  };
  for (const auto& c : cases) {
    auto rules = AccessRules::resolve({c.capability});
    ASSERT_FALSE(rules) << c.what;
    EXPECT_NE(rules.error().text.find(c.text), std::string::npos) << rules.error().text;
  }
}

TEST(AccessRules, AScopeAdmitsWhatItAllowsAndNothingItDenies) {
  auto c = capability({"opener:default"});
  c.scopes = {{"opener", {"https://*", "mailto:*"}, {"https://blocked.example/*"}}};
  const auto rules = resolved({c});
  const UrlScope& scope = rules.scope("opener");
  EXPECT_TRUE(scope.admits("https://example.com/"));
  EXPECT_TRUE(scope.admits("mailto:a@b.example"));
  EXPECT_FALSE(scope.admits("https://blocked.example/page"));
  EXPECT_FALSE(scope.admits("http://example.com/"));
  // A module without a scope gets one that admits nothing.
  EXPECT_FALSE(rules.scope("other").admits("https://example.com/"));
}

}  // namespace
}  // namespace shell
