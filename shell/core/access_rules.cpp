/*
 * Compiles capabilities into tables, then answers from them whether a page may call a command and
 * whether a URL is within a plug-in's scope. AccessRules::resolve does the compiling once, filing
 * entries under each command key that a permission reaches, with grants and denials in separate
 * tables. A call to allows looks its key up in both and tests the entries against the calling
 * page. Scopes are gathered per plug-in across the capabilities and are asked separately, through
 * UrlScope.
 */
#include <algorithm>
#include <iterator>
#include <map>
#include <optional>

#include "command_table.h"
#include "glob.h"
#include "shell/access.h"
#include "url_pattern.h"

namespace shell {

namespace {

// One way a page may be admitted: its context (local, or a page whose URL matches the pattern),
// in the windows or web views the patterns name.
struct RuleEntry {
  std::optional<UrlPattern> remote;  // nothing: a local entry
  std::shared_ptr<const std::vector<Glob>> windows;
  std::shared_ptr<const std::vector<Glob>> webviews;

  // A match on either the window or the web view label is enough. The context must fit as well: a
  // local entry admits only local pages, and a remote entry refuses a local page even if its URL
  // matches.
  bool admits(const CallingPage& page) const {
    const auto matches = [](const std::vector<Glob>& globs, const std::string& label) {
      return std::ranges::any_of(globs, [&](const Glob& g) { return g.matches(label); });
    };
    if (!matches(*windows, page.window) && !matches(*webviews, page.webview)) return false;
    return remote ? !page.local && remote->matches(page.url) : page.local;
  }
};

using EntryTable = std::map<std::string, std::vector<RuleEntry>, std::less<>>;

// A key without entries gives false, which reads as "not granted" in one table and "not denied" in
// the other.
bool any_admits(const EntryTable& table, std::string_view key, const CallingPage& page) {
  auto found = table.find(key);
  return found != table.end() &&
         std::ranges::any_of(found->second, [&](const RuleEntry& e) { return e.admits(page); });
}

Expected<std::vector<Glob>> compile_globs(const std::vector<std::string>& patterns) {
  std::vector<Glob> globs;
  for (const auto& pattern : patterns) {
    auto glob = Glob::compile(pattern);
    if (!glob) return glob.error();
    globs.push_back(std::move(glob).value());
  }
  return globs;
}

Expected<std::vector<UrlPattern>> compile_urls(const std::vector<std::string>& patterns) {
  std::vector<UrlPattern> compiled;
  for (const auto& pattern : patterns) {
    auto url = UrlPattern::compile(pattern);
    if (!url) return url.error();
    compiled.push_back(std::move(url).value());
  }
  return compiled;
}

}  // namespace

class CompiledScope {
 public:
  std::vector<UrlPattern> allow;
  std::vector<UrlPattern> deny;
};

struct AccessRules::Table {
  EntryTable allowed;
  EntryTable denied;
  std::map<std::string, UrlScope, std::less<>> scopes;
};

// Starts with empty tables, not a null pointer, so lookups need no check and every command is
// refused.
AccessRules::AccessRules() : table_(std::make_shared<const Table>()) {}

// The first bad pattern or unknown permission abandons the whole result, so no partly built rules
// are returned. The error names the capability at fault.
Expected<AccessRules> AccessRules::resolve(const std::vector<Capability>& capabilities) {
  auto table = std::make_shared<Table>();
  std::map<std::string, CompiledScope, std::less<>> scopes;
  for (const Capability& capability : capabilities) {
    const auto fail = [&](const std::string& why) {
      return Error{"capability " + capability.identifier + ": " + why};
    };
    auto windows = compile_globs(capability.windows);
    if (!windows) return fail(windows.error().text);
    auto webviews = compile_globs(capability.webviews);
    if (!webviews) return fail(webviews.error().text);
    auto remotes = compile_urls(capability.remote_urls);
    if (!remotes) return fail(remotes.error().text);
    // The compiled globs are shared by all the entries this capability creates, instead of being
    // copied into each.
    const auto window_globs = std::make_shared<const std::vector<Glob>>(std::move(windows).value());
    const auto webview_globs =
        std::make_shared<const std::vector<Glob>>(std::move(webviews).value());

    // Adds one entry per context for each command in the permission's sets: a local capability
    // with two remote URLs adds three. A command reached through two sets is entered twice, which
    // changes no answer, since one admitting entry is enough.
    const auto grant = [&](EntryTable& into, const std::string& permission) -> Expected<Ok> {
      const auto sets = permission_sets(permission);
      // An unknown name is an error for denials too, as a misspelt one would otherwise leave its
      // commands allowed.
      if (sets.empty()) return fail("no permission set is named " + permission);
      for (const std::string_view set : sets) {
        for (const CommandSpec& spec : command_table()) {
          if (std::ranges::find(spec.granted_by, set) == spec.granted_by.end()) continue;
          auto& entries = into[spec.key()];
          if (capability.local) entries.push_back({std::nullopt, window_globs, webview_globs});
          for (const UrlPattern& remote : remotes.value()) {
            entries.push_back({remote, window_globs, webview_globs});
          }
        }
      }
      return Ok{};
    };
    for (const auto& permission : capability.permissions) {
      if (auto granted = grant(table->allowed, permission); !granted) return granted.error();
    }
    for (const auto& permission : capability.denied) {
      if (auto denied = grant(table->denied, permission); !denied) return denied.error();
    }
    for (const ScopeDeclaration& declared : capability.scopes) {
      auto allow = compile_urls(declared.allow_urls);
      if (!allow) return fail(allow.error().text);
      auto deny = compile_urls(declared.deny_urls);
      if (!deny) return fail(deny.error().text);
      // One scope per plug-in: what several capabilities declare for it adds up.
      CompiledScope& scope = scopes[declared.plugin];
      std::ranges::move(allow.value(), std::back_inserter(scope.allow));
      std::ranges::move(deny.value(), std::back_inserter(scope.deny));
    }
  }
  // Done after the loop, since any later capability may still add patterns to a plug-in's scope.
  for (auto& [plugin, scope] : scopes) {
    table->scopes[plugin].compiled_ = std::make_shared<const CompiledScope>(std::move(scope));
  }
  AccessRules rules;
  rules.table_ = std::move(table);
  return rules;
}

// A denial that fits the page wins over any grant, whichever capabilities the two come from and in
// whatever order.
bool AccessRules::allows(std::string_view key, const CallingPage& page) const {
  if (any_admits(table_->denied, key, page)) return false;
  return any_admits(table_->allowed, key, page);
}

// A plug-in with no declared scope gets the shared empty one, which admits no URL.
const UrlScope& AccessRules::scope(std::string_view plugin) const {
  static const UrlScope none;
  auto found = table_->scopes.find(plugin);
  return found == table_->scopes.end() ? none : found->second;
}

// A URL must match an allow pattern and no deny pattern, so one that matches neither list is
// refused.
bool UrlScope::admits(std::string_view url) const {
  if (!compiled_) return false;
  const auto matches = [&](const UrlPattern& p) { return p.matches(url); };
  return !std::ranges::any_of(compiled_->deny, matches) &&
         std::ranges::any_of(compiled_->allow, matches);
}

// Read from the grants alone, in sorted order, so a command that is also denied is still listed.
std::vector<std::string> AccessRules::keys() const {
  std::vector<std::string> keys;
  for (const auto& [key, entries] : table_->allowed) keys.push_back(key);
  return keys;
}

std::vector<AccessRules::EntrySummary> AccessRules::entries(std::string_view key) const {
  std::vector<EntrySummary> summary;
  auto found = table_->allowed.find(key);
  if (found == table_->allowed.end()) return summary;
  for (const RuleEntry& entry : found->second) {
    summary.push_back({!entry.remote, entry.remote ? entry.remote->text() : std::string()});
  }
  return summary;
}

}  // namespace shell
