// The rule for URLs that leave the program through the desktop's opener: what is refused, and the
// form in which the rest goes on.

#include "shell/opener_url.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace shell {
namespace {

struct OpenerUrlCase {
  std::string url;
  std::optional<std::string> handed_on;  // nothing: refused with `reason`
  std::string reason;
};

constexpr const char* kSpace = "it holds whitespace or a control character";
constexpr const char* kUserInfo = "it holds a user name or password";

TEST(OpenerUrl, RefusesWhatTheOpenerCouldReadOtherwiseAndWritesHostsInPunycode) {
  const OpenerUrlCase cases[] = {
      // Ordinary links go on as they are.
      {"https://example.org/a%20b?q=1&r=$(id);x='y'#top",
       "https://example.org/a%20b?q=1&r=$(id);x='y'#top", ""},
      {"HTTPS://Example.ORG:8443/", "HTTPS://Example.ORG:8443/", ""},
      {"mailto:someone@example.org?subject=hi", "mailto:someone@example.org?subject=hi", ""},
      {"tel:+15550100", "tel:+15550100", ""},
      {"https://[::1]:8080/x", "https://[::1]:8080/x", ""},
      {"https://xn--bcher-kva.example/", "https://xn--bcher-kva.example/", ""},
      // Whitespace and controls, anywhere.
      {"https://example.org/a b", std::nullopt, kSpace},
      {"https://example.org/\nx", std::nullopt, kSpace},
      {"https://example.org/\tx", std::nullopt, kSpace},
      {"https://example.org/\rx", std::nullopt, kSpace},
      {" https://example.org/", std::nullopt, kSpace},
      {"https://example.org/\x7f", std::nullopt, kSpace},
      {std::string("https://example.org/\0x", 21), std::nullopt, kSpace},
      {"https://example.org/\xc2\x85", std::nullopt, kSpace},             // NEL
      {"https://example.org/\xc2\xa0", std::nullopt, kSpace},             // no-break space
      {"https://example.org/\xe2\x80\x8b", std::nullopt, kSpace},         // zero-width space
      {"https://example.org/\xe2\x80\xaegnp.exe", std::nullopt, kSpace},  // right-to-left override
      {"https://exa\xe3\x80\x80mple.org/", std::nullopt, kSpace},         // ideographic space
      {"https://example.org/\xef\xbb\xbf", std::nullopt, kSpace},         // byte-order mark
      // Not UTF-8.
      {"https://example.org/\xff", std::nullopt, "it is not UTF-8 text"},
      {"https://example.org/\xc0\xaf", std::nullopt, "it is not UTF-8 text"},      // overlong "/"
      {"https://example.org/\xed\xa0\x80", std::nullopt, "it is not UTF-8 text"},  // surrogate
      {"https://example.org/\xe2\x80", std::nullopt, "it is not UTF-8 text"},
      // A user name before the host: the browser goes to the host after the "@".
      {"https://app@evil.example/", std::nullopt, kUserInfo},
      {"https://app.example:pw@evil.example/", std::nullopt, kUserInfo},
      {"https://@evil.example/", std::nullopt, kUserInfo},
      {"https://b\xc3\xbc@evil.example/", std::nullopt, kUserInfo},
      // What a browser reads one way and RFC 3986 another.
      {"https://evil.example\\@app.example/", std::nullopt, kUserInfo},
      {"https://evil.example\\.app.example/", std::nullopt, "it is not a valid URL"},
      {"https://example.org/a|b", std::nullopt, "it is not a valid URL"},
      {"https://example.org/\"x\"", std::nullopt, "it is not a valid URL"},
      {"https://example.org:port/", std::nullopt, "it is not a valid URL"},
      // No scheme.
      {"", std::nullopt, "it has no scheme"},
      {"//example.org/", std::nullopt, "it has no scheme"},
      {"/etc/passwd", std::nullopt, "it has no scheme"},
      {"-a", std::nullopt, "it has no scheme"},
      // Internationalised hosts go on in punycode, look-alikes included.
      {"https://b\xc3\xbc"
       "cher.example/",
       "https://xn--bcher-kva.example/", ""},
      {"https://B\xc3\x9c"
       "CHER.example:8443/p?q#f",
       "https://xn--bcher-kva.example:8443/p?q#f", ""},
      {"https://\xd0\xb0pple.com/", "https://xn--pple-43d.com/", ""},  // a Cyrillic "a"
      {"https://fa\xc3\x9f.de/", "https://xn--fa-hia.de/", ""},
      {"https://\xe2\x98\x83\xe2\x80\x8d.example/", std::nullopt, kSpace},  // a zero-width joiner
      // Other non-ASCII text is percent-encoded, as a browser sends it.
      {"https://example.org/caf\xc3\xa9?q=\xc3\xa9#\xc3\xa9",
       "https://example.org/caf%C3%A9?q=%C3%A9#%C3%A9", ""},
      {"mailto:j\xc3\xb6rg@example.org", "mailto:j%C3%B6rg@example.org", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(
        nlohmann::json(c.url).dump(-1, ' ', true, nlohmann::json::error_handler_t::replace));
    auto handed_on = url_for_opener(c.url);
    if (c.handed_on) {
      ASSERT_TRUE(handed_on) << handed_on.error().text;
      EXPECT_EQ(handed_on.value(), *c.handed_on);
    } else {
      ASSERT_FALSE(handed_on) << handed_on.value();
      EXPECT_EQ(handed_on.error().text, c.reason);
    }
  }
}

}  // namespace
}  // namespace shell
