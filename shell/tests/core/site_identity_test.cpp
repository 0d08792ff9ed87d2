// What a window's header says of where its page is: the site, in a form that a look-alike name
// cannot hide in, and whether the connection is secure.

#include "shell/rules/site_identity.h"

#include <gtest/gtest.h>

namespace shell {
namespace {

using C = Connection;

TEST(SiteIdentity, TheSiteAndItsConnectionComeFromTheCommittedPage) {
  const struct {
    const char* what;
    // In order: the address, whether a certificate is known, whether it has faults, and whether
    // the build accepts it for this host. An https page with no known certificate counts as
    // faulty, not as secure; the fourth flag turns known faults back into secure.
    PageFacts facts;
    // The host in lower case, with the port only when it is not the scheme's own: 8443 stays, 443
    // on https goes. A data page is cut down to its scheme, since its contents could spell a host
    // name.
    const char* site;
    Connection connection;
  } cases[] = {
      {"https, verified", {"https://id.example/login?x=1", true, false}, "id.example", C::secure},
      {"https, with certificate faults",
       {"https://id.example/", true, true},
       "id.example",
       C::certificate_faults},
      {"https, the certificate that the build trusts for the host",
       {"https://id.example/", true, true, true},
       "id.example",
       C::secure},
      {"https, no certificate known",
       {"https://id.example/", false, false},
       "id.example",
       C::certificate_faults},
      {"plain http, a certificate cannot make it secure",
       {"http://id.example/", true, false},
       "id.example",
       C::plain},
      {"a port of its own", {"https://127.0.0.1:8443/", true, false}, "127.0.0.1:8443", C::secure},
      {"the scheme's own port is left out",
       {"https://id.example:443/", true, false},
       "id.example",
       C::secure},
      {"the host in lower case", {"https://ID.Example/", true, false}, "id.example", C::secure},
      {"an IPv6 literal", {"https://[::1]:9/", true, false}, "[::1]:9", C::secure},
      // What the user reads before the host must not be taken for it.
      {"credentials before the host",
       {"https://app.example@evil.example/", true, false},
       "evil.example",
       C::secure},
      {"a blank page", {"about:blank", false, false}, "about:blank", C::no_site},
      {"a data page does not show its contents",
       {"data:text/html,<h1>app.example</h1>"},
       "data:",
       C::no_site},
      {"nothing committed yet", {""}, "", C::no_site},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const SiteIdentity site = identify_site(c.facts);
    EXPECT_EQ(site.site, c.site);
    EXPECT_EQ(site.connection, c.connection);
  }
}

TEST(SiteIdentity, InternationalisedNamesAreAlwaysShownInPunycode) {
  const struct {
    // A host that is already in punycode comes back unchanged, so converting it again alters
    // nothing.
    const char* host;
    const char* shown;
  } cases[] = {
      {"m\u00fcnchen.example", "xn--mnchen-3ya.example"},
      // Cyrillic letters that look like "apple": told apart from the Latin name.
      {"\u0430\u0440\u0440\u04cf\u0435.com", "xn--80ak6aa92e.com"},
      {"b\u00fccher.EXAMPLE", "xn--bcher-kva.example"},
      {"\u4f8b\u3048.jp", "xn--r8jz45g.jp"},
      {"xn--mnchen-3ya.example", "xn--mnchen-3ya.example"},
      {"plain.example", "plain.example"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(ascii_host(c.host), std::optional<std::string>(c.shown));
  }
  // The byte 0xff cannot occur in UTF-8, so the answer is empty, not a repaired guess.
  EXPECT_EQ(ascii_host("bad\xff.example"), std::nullopt);
  // The bytes 0xc0 0xaf are an overlong form of the slash; decoding them leniently would put a
  // path separator inside a host name.
  EXPECT_EQ(ascii_host("over\xc0\xaflong.example"), std::nullopt);
}

TEST(SiteIdentity, TheWindowTitleLeadsWithTheSite) {
  const SiteIdentity site{"localhost:9", C::secure};
  const struct {
    const char* page_title;
    const char* title;
  } cases[] = {
      {"Quillmoor - Sign in", "localhost:9 \u2014 Quillmoor - Sign in"},
      {"", "localhost:9"},
      {"  ", "localhost:9"},
      {"two\nlines ", "localhost:9 \u2014 two lines"},
  };
  // A title of nothing but spaces counts as none, so the dash goes with it; a line break becomes a
  // space and the trailing space is cut.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page_title);
    EXPECT_EQ(site_window_title(site, c.page_title), c.title);
  }
  EXPECT_EQ(site_window_title({"", C::no_site}, "Sign in"), "No web address \u2014 Sign in");
}

TEST(SiteIdentity, TheApplicationsFrameIsNamedOnlyWhileItShowsAnotherOrigin) {
  // The frame's origin is compared with this one by scheme, host and port, not as a text prefix:
  // app.example.evil.example begins with the same characters and is still foreign. A blob address
  // counts as the origin written inside it.
  constexpr const char* kApp = "https://app.example";
  const struct {
    const char* url;
    // Empty when the frame needs no name: it shows the application's own origin, or a blank or
    // srcdoc document.
    std::optional<const char*> site;
    Connection connection = C::secure;
  } cases[] = {
      {"https://app.example/inbox", std::nullopt},
      {"https://app.example:443/", std::nullopt},
      {"about:blank", std::nullopt},
      {"about:srcdoc", std::nullopt},
      {"blob:https://app.example/0b1c", std::nullopt},
      {"https://evil.example/login", "evil.example"},
      {"https://app.example.evil.example/", "app.example.evil.example"},
      {"https://app.example:8443/", "app.example:8443"},
      {"http://app.example/", "app.example", C::plain},
      {"blob:https://evil.example/0b1c", "evil.example"},
      {"data:text/html,<h1>app</h1>", "data:", C::no_site},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    const auto site = foreign_frame_site(kApp, c.url);
    // Stops the test on a mismatch, so past this line both are set or both are empty.
    ASSERT_EQ(site.has_value(), c.site.has_value());
    if (!site) continue;
    EXPECT_EQ(site->site, *c.site);
    EXPECT_EQ(site->connection, c.connection);
  }
}

}  // namespace
}  // namespace shell
