/*
 * Checks two matchers: globs over labels and patterns over whole URLs. Both are compiled first,
 * and a pattern that cannot be compiled yields an error, not a matcher; matching then answers yes
 * or no for one text. A URL is compared part by part, so an allowed host that appears in the query
 * or before an @ does not count.
 */
#include "url_pattern.h"

#include <gtest/gtest.h>

#include "glob.h"

namespace shell {
namespace {

struct GlobCase {
  const char* pattern;
  // The glob must cover the whole label, and case counts. A star may stand for nothing, but *-*-*
  // needs two hyphens, so a-b fails. In brackets a leading ! negates, and a ] placed first is an
  // ordinary member.
  const char* label;
  bool matches;
};

TEST(Glob, MatchesLabels) {
  const GlobCase cases[] = {
      {"main", "main", true},
      {"main", "main2", false},
      {"main", "Main", false},
      {"main", "", false},
      {"*", "", true},
      {"*", "anything", true},
      {"popup-*", "popup-1", true},
      {"popup-*", "popup", false},
      {"m?in", "main", true},
      {"m?in", "min", false},
      {"*-*-*", "a-b-c", true},
      {"*-*-*", "a-b", false},
      {"w[0-9]", "w7", true},
      {"w[0-9]", "wx", false},
      {"w[!0-9]", "wx", true},
      {"w[]]", "w]", true},
      {"\\*", "*", true},
      {"\\*", "x", false},
      {"a*b*c", "aXbYbZc", true},
      {"a*b*c", "aXbYbZ", false},
      {"**x", "yyx", true},
  };
  for (const auto& c : cases) {
    auto glob = Glob::compile(c.pattern);
    ASSERT_TRUE(glob) << c.pattern;
    EXPECT_EQ(glob.value().matches(c.label), c.matches) << c.pattern << " ~ " << c.label;
  }
}

TEST(Glob, RefusesBrokenPatterns) {
  // An open bracket, or a backslash with nothing after it: each lacks the character that would
  // finish it.
  for (const char* pattern : {"[abc", "w[!", "trailing\\"}) {
    EXPECT_FALSE(Glob::compile(pattern)) << pattern;
  }
}

struct PatternCase {
  const char* pattern;
  // A pattern that names a host without a port means the scheme's default port, so 443 matches and
  // 8443 does not. A star in place of the host takes a port as well, such as 8080. A query left
  // out before a fragment must be absent: /p#top does not match /p?q#top.
  const char* url;
  bool matches;
};

TEST(UrlPattern, MatchesUrls) {
  const PatternCase cases[] = {
      // The remote application's pattern, shipped form: https, that host, the default port.
      {"https://app.example/*", "https://app.example/", true},
      {"https://app.example/*", "https://app.example", true},
      {"https://app.example/*", "https://app.example/a/b?q=1#f", true},
      {"https://app.example/*", "https://APP.example/x", true},
      {"https://app.example/*", "https://app.example:443/x", true},
      {"https://app.example/*", "https://app.example:8443/x", false},
      {"https://app.example/*", "http://app.example/x", false},
      {"https://app.example/*", "https://www.app.example/x", false},
      {"https://app.example/*", "https://app.example.evil/x", false},
      {"https://app.example/*", "https://evil.example/?https://app.example/", false},
      {"https://app.example/*", "https://app.example@evil.example/", false},
      {"https://app.example/*", "wss://app.example/", false},
      // The test form names its port, and only that port.
      {"https://127.0.0.1:47443/*", "https://127.0.0.1:47443/page", true},
      {"https://127.0.0.1:47443/*", "https://127.0.0.1/page", false},
      {"https://127.0.0.1:47443/*", "https://127.0.0.1:47444/page", false},
      {"https://[::1]:8443/*", "https://[::1]:8443/", true},
      // Scope entries: a scheme and anything after it.
      {"mailto:*", "mailto:someone@example.com", true},
      {"mailto:*", "MAILTO:x", true},
      {"tel:*", "tel:+441234", true},
      {"http://*", "http://example.com:8080/x?y", true},
      {"http://*", "https://example.com/", false},
      {"https://*", "https://example.com/", true},
      {"https://*", "file:///etc/passwd", false},
      {"https://*", "javascript:alert(1)", false},
      // Paths, queries and fragments when the pattern names them.
      {"https://a.example/docs/*", "https://a.example/docs/x", true},
      {"https://a.example/docs/*", "https://a.example/other", false},
      {"https://a.example/p?x=1", "https://a.example/p?x=1", true},
      {"https://a.example/p?x=1", "https://a.example/p?x=2", false},
      {"https://a.example/p#top", "https://a.example/p#top", true},
      {"https://a.example/p#top", "https://a.example/p?q#top", false},
      {"*://a.example/*", "ftp://a.example/x", true},
      // Text that is not an absolute URL matches nothing.
      {"https://*", "", false},
      {"https://*", "/relative/path", false},
      {"https://*", " https://example.com/", false},
  };
  for (const auto& c : cases) {
    auto pattern = UrlPattern::compile(c.pattern);
    // A failed result has no matcher to read below, so the test stops here; the error text is
    // evaluated only when the assertion fails.
    ASSERT_TRUE(pattern) << c.pattern << ": " << pattern.error().text;
    EXPECT_EQ(pattern.value().matches(c.url), c.matches) << c.pattern << " ~ " << c.url;
  }
}

TEST(UrlPattern, RefusesWhatItCannotMatchFaithfully) {
  // Credentials, a port that is not a number, named parts, groups and repeats are refused, because
  // a matcher that read them as plain text would differ from what the pattern says.
  for (const char* pattern :
       {"", "no-protocol", "://host/", "ht tp://x/", "https://", "https://user:pw@host/*",
        "https://host:port/*", "https://host/:id", "https://host/(a|b)", "https://host/{x}?",
        "https://host/a+", "https://[::1/", "https://host/\\"}) {
    EXPECT_FALSE(UrlPattern::compile(pattern)) << pattern;
  }
}

}  // namespace
}  // namespace shell
