/*
 * Resolves the access rules from the capability made for a remote host and checks what they let
 * through: which commands are granted, which calling pages are admitted, which links the opener's
 * scope takes, and which hosts give no rules at all. Each test resolves rules of its own, so the
 * tests share nothing but the constant kRefused and can run in any order. The key tests compare
 * the rules with the shell's command table in both directions, while the page tests run fixed
 * groups of command keys against a table of pages.
 */
#include "main_capability.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "shell/plugin_commands.h"

namespace quillmoor {
namespace {

// A failure to resolve is recorded with its text and default rules are returned, so the calling
// test runs on and may report further failures that follow from this one.
shell::AccessRules rules_for(std::string_view remote_host) {
  auto rules = shell::AccessRules::resolve({main_capability(remote_host)});
  EXPECT_TRUE(rules) << rules.error().text;
  return rules ? std::move(rules).value() : shell::AccessRules{};
}

// The shell's commands that window `main` is not given, each on purpose. open_path would hand a
// page's path to the desktop's opener, which starts a local program for an executable file.
const std::set<std::string> kRefused = {
    "plugin:opener|open_path",
};

// The granted keys and kRefused must together cover the command table without overlapping. A
// command added to the table therefore fails here until it is granted or listed in kRefused.
TEST(Access, EveryCommandIsGrantedOrRefusedOnPurpose) {
  const auto rules = rules_for("app.norvane.example");
  std::set<std::string> commands;
  for (const auto& row : shell::command_table()) commands.insert(row.key());
  const auto granted_keys = rules.keys();
  const std::set<std::string> granted(granted_keys.begin(), granted_keys.end());
  for (const auto& key : granted) EXPECT_TRUE(commands.contains(key)) << key << " is no command";
  // A refused key must still name a command: after a rename the old entry would refuse nothing,
  // and this shows it.
  for (const auto& key : kRefused) {
    EXPECT_TRUE(commands.contains(key)) << key << " is no command";
    EXPECT_FALSE(granted.contains(key)) << key << " is refused, yet granted";
  }
  for (const auto& key : commands) {
    EXPECT_TRUE(granted.contains(key) || kRefused.contains(key))
        << key << " is neither granted nor refused on purpose";
  }
}

TEST(Access, EachGrantedKeyAdmitsTheHostPageAndTheRemoteApplication) {
  const auto rules = rules_for("app.norvane.example");
  for (const auto& key : rules.keys()) {
    const auto entries = rules.entries(key);
    // The opener's open_url is granted twice: by its default set and by its own permission.
    const std::size_t expected = key == "plugin:opener|open_url" ? 4 : 2;
    ASSERT_EQ(entries.size(), expected) << key;
    // Entries alternate between the host page at even places and the remote application at odd
    // ones, so a key granted twice reads local, remote, local, remote.
    for (std::size_t i = 0; i < entries.size(); ++i) {
      EXPECT_EQ(entries[i].local, i % 2 == 0) << key;
      if (!entries[i].local) {
        EXPECT_EQ(entries[i].url_pattern, "https://app.norvane.example/*");
      }
    }
  }
}

struct Decision {
  const char* what;
  shell::CallingPage page;
  bool may_call;  // the granted window commands; never the ungranted ones
};

// The first group of keys follows may_call. The second is refused to every page, even to one that
// may call all of the first, and includes a key with nothing after its bar and one with no plugin
// prefix.
void check_decisions(std::string_view remote_host, const std::vector<Decision>& decisions) {
  const auto rules = rules_for(remote_host);
  for (const auto& d : decisions) {
    SCOPED_TRACE(d.what);
    for (const char* key :
         {"plugin:window|inner_size", "plugin:window|close", "plugin:window|minimize",
          "plugin:window|start_dragging", "plugin:opener|open_url", "plugin:path|join",
          "plugin:app|set_start_at_login"}) {
      EXPECT_EQ(rules.allows(key, d.page), d.may_call) << key;
    }
    for (const char* key :
         {"plugin:window|show", "plugin:window|set_size", "plugin:window|create",
          "plugin:opener|open_path", "plugin:nope|x", "plugin:window|", "close_app"}) {
      EXPECT_FALSE(rules.allows(key, d.page)) << key;
    }
  }
}

// This and page_at differ in the third field, which is true for the host page and false for a page
// from elsewhere. The window's name fills both of the first two fields.
shell::CallingPage local_page(const char* window = "main") {
  return {window, window, true, "quillmoor://localhost/index.html"};
}
shell::CallingPage page_at(const char* url, const char* window = "main") {
  return {window, window, false, url};
}

// The host carries a port, so the port takes part in the match: 47444 is refused, and so is an
// address without one, which means 443 under https.
TEST(Access, WhoMayCallInATestBuild) {
  check_decisions(
      "127.0.0.1:47443",
      {
          {"host page", local_page(), true},
          {"remote root", page_at("https://127.0.0.1:47443/"), true},
          {"remote deep path", page_at("https://127.0.0.1:47443/a/b/c?q=1#x"), true},
          {"remote over http", page_at("http://127.0.0.1:47443/"), false},
          {"remote without the port", page_at("https://127.0.0.1/"), false},
          {"remote on another port", page_at("https://127.0.0.1:47444/"), false},
          {"another host", page_at("https://127.0.0.2:47443/"), false},
          {"host page in another window", local_page("popup"), false},
          {"remote in another window", page_at("https://127.0.0.1:47443/", "popup"), false},
      });
}

// Without a port in the host only https's default fits, so writing :443 changes nothing and :8443
// is refused. In the user info row the text before the @ is a user name and the real host is evil,
// so comparing only the start of the address would not be enough.
TEST(Access, WhoMayCallInTheShippedBuild) {
  check_decisions(
      "app.norvane.example",
      {
          {"remote", page_at("https://app.norvane.example/inbox"), true},
          {"remote, default port written", page_at("https://app.norvane.example:443/"), true},
          {"remote over http", page_at("http://app.norvane.example/"), false},
          {"a subdomain", page_at("https://www.app.norvane.example/"), false},
          {"a longer host", page_at("https://app.norvane.example.evil/"), false},
          {"another port", page_at("https://app.norvane.example:8443/"), false},
          {"user info to another host", page_at("https://app.norvane.example@evil/"), false},
          {"a local page of another scheme", page_at("file:///index.html"), false},
      });
}

// The scheme decides, and its case does not matter. Text with no scheme, such as a bare host or a
// path, is refused.
TEST(Access, TheOpenersScopeAdmitsBrowserAndContactLinksOnly) {
  const auto rules = rules_for("app.norvane.example");
  const auto& scope = rules.scope("opener");
  for (const char* url : {"https://example.com/", "http://example.com:8080/x", "mailto:a@b.example",
                          "tel:+441234567", "HTTPS://EXAMPLE.COM/"}) {
    EXPECT_TRUE(scope.admits(url)) << url;
  }
  for (const char* url : {"file:///etc/passwd", "smb://server/share", "javascript:alert(1)",
                          "x-unknown:thing", "ftp://example.com/", "", "example.com", "/tmp/x"}) {
    EXPECT_FALSE(scope.admits(url)) << url;
  }
}

// The error must contain the host as it was given, so that whoever reads it can tell which value
// made no pattern.
TEST(Access, AHostThatMakesNoPatternFailsStartUpWithItsText) {
  for (const char* host : {"app(1).example", "user@app.example", "app.example:port"}) {
    auto rules = shell::AccessRules::resolve({main_capability(host)});
    ASSERT_FALSE(rules) << host;
    EXPECT_NE(rules.error().text.find(host), std::string::npos) << rules.error().text;
  }
}

}  // namespace
}  // namespace quillmoor
