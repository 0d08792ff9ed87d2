#pragma once
// Which pages may call which plug-in commands. An application declares one capability; the shell
// resolves it at start-up into a table from command key to rule entries, and checks every
// "plugin:" call against that table before the command runs. Application commands never reach it.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "shell/expected.h"

namespace shell {

// A plug-in's own scope: the URLs (URL Pattern syntax, e.g. "https://*") that its commands may act
// on, and those they may not. A deny entry wins over every allow entry.
struct ScopeDeclaration {
  std::string plugin;
  std::vector<std::string> allow_urls;
  std::vector<std::string> deny_urls;
};

struct Capability {
  std::string identifier;  // for the reader; not used at run time
  std::string description;
  std::vector<std::string> windows;      // glob patterns of window labels
  std::vector<std::string> webviews;     // glob patterns of web view labels; none admits any
  bool local = false;                    // admits pages on the application's local origin
  std::vector<std::string> remote_urls;  // URL patterns of the remote pages it admits
  // Permission sets, such as "core:default", "opener:default" or "core:window:allow-close".
  std::vector<std::string> permissions;
  // Permission sets whose commands these pages may not call, whatever another capability grants.
  std::vector<std::string> denied;
  std::vector<ScopeDeclaration> scopes;
};

// The page that makes a call, as the shell sees it (never as the message says).
struct CallingPage {
  std::string window;   // the label of its window
  std::string webview;  // the label of its web view
  bool local = false;   // on the application's local origin
  std::string url;      // its URL
};

class CompiledScope;

// A plug-in's scope, compiled. Admits a URL that matches an allow entry and no deny entry.
class UrlScope {
 public:
  bool admits(std::string_view url) const;

 private:
  friend class AccessRules;
  std::shared_ptr<const CompiledScope> compiled_;
};

class AccessRules {
 public:
  struct Table;

  // No rules: every plug-in command is refused.
  AccessRules();
  // A pattern that does not compile, or a permission that names no set, is an error.
  static Expected<AccessRules> resolve(const std::vector<Capability>& capabilities);

  // Whether `page` may call the plug-in command `key` ("plugin:<module>|<command>").
  bool allows(std::string_view key, const CallingPage& page) const;
  // The plug-in's scope; one that admits nothing when none was declared.
  const UrlScope& scope(std::string_view plugin) const;

  // What the resolved table holds, for the reader and the tests.
  std::vector<std::string> keys() const;
  struct EntrySummary {
    bool local;
    std::string url_pattern;  // the remote entry's pattern as written; empty for a local entry
  };
  std::vector<EntrySummary> entries(std::string_view key) const;

 private:
  std::shared_ptr<const Table> table_;
};

}  // namespace shell
