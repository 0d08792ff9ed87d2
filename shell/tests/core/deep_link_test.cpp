/*
 * Checks how the program's arguments become at most one address on the application's origin.
 * deep_link decides whether they are accepted and which address they open, and started_at_login
 * looks only for the autostart mark. first_frame builds on the same rules but is stricter: it
 * gives an address only if the web view would request it unchanged. The tables share one origin
 * and one scheme, and their arguments leave out the program's name.
 */
#include "shell/deep_link.h"

#include <gtest/gtest.h>

#include <vector>

namespace shell {
namespace {

constexpr const char* kApp = "https://app.example:8443";
// Compared as a whole and without regard to case: "NOTES:" is this scheme, "notesx:" is not.
constexpr const char* kScheme = "notes";

// There are two layers to the result: the outer one says whether the arguments were accepted, the
// inner one whether they held a link. For the program's scheme, what follows the colon and one
// optional slash is put after the origin and a slash, so notes:inbox and notes:/inbox open the
// same page and notes: opens the root. Characters beyond ASCII are percent-encoded as UTF-8, so é
// becomes %C3%A9.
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
      // The autostart mark is no link, before or after one.
      {{"--autostart"}, std::nullopt},
      {{"--autostart", "https://app.example:8443/a"}, "https://app.example:8443/a"},
      {{"https://app.example:8443/a", "--autostart"}, "https://app.example:8443/a"},
      // The program's own scheme: a path of the application's origin.
      {{"notes:inbox?id=4#top"}, "https://app.example:8443/inbox?id=4#top"},
      {{"notes:/inbox"}, "https://app.example:8443/inbox"},
      {{"NOTES:inbox"}, "https://app.example:8443/inbox"},
      {{"notes:"}, "https://app.example:8443/"},
      {{"notes:?q=1"}, "https://app.example:8443/?q=1"},
      {{"notes:caf\u00e9"}, "https://app.example:8443/caf%C3%A9"},
      // Dot segments and encoded slashes stay within the origin's path.
      {{"notes:../../evil"}, "https://app.example:8443/../../evil"},
      {{"notes:%2F%2Fevil.example/"}, "https://app.example:8443/%2F%2Fevil.example/"},
      {{"notes:a/b@evil.example"}, "https://app.example:8443/a/b@evil.example"},
      {{"--autostart", "notes:inbox"}, "https://app.example:8443/inbox"},
  };
  for (const auto& c : opened) {
    auto link = deep_link(c.arguments, kApp, kScheme);
    // Has to stop the test, since the next line takes the value, which a refusal does not have.
    // The empty row has no first argument to print.
    ASSERT_TRUE(link) << (c.arguments.empty() ? "" : c.arguments[0]) << ": " << link.error().text;
    EXPECT_EQ(link.value(), c.opened);
  }
}

// Links are counted without the autostart mark, and two are refused even when each would be
// accepted alone. One argument that is neither the mark nor an accepted link is enough to refuse
// the whole command line, as in "--autostart" with "--hidden".
TEST(DeepLink, AnythingElseIsRefusedWithItsReason) {
  const struct {
    std::vector<std::string> arguments;
    // Only a part of the error's text, enough to tell which rule refused the link without fixing
    // the full wording.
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
      {{"--autostart", "--hidden"}, "is not opened"},
      {{"notes:a", "notes:b"}, "one link at most, not 2"},
      // A link of the program's scheme that names a host, or reads as one after normalisation.
      {{"notes://evil.example/"}, "names no host"},
      {{"notes://app.example:8443/inbox"}, "names no host"},
      {{"notes:///inbox"}, "names no host"},
      {{"notes:/\\evil.example/"}, "backslash"},
      {{"notes:\\\\evil.example/"}, "backslash"},
      {{"notes:a\\b"}, "backslash"},
      {{"notes://"}, "names no host"},
      {{"notes://evil.example"}, "names no host"},
      {{"notes:@evil.example/"}, "user name"},
      {{"notes:user:pass@evil.example/"}, "user name"},
      {{"notes:a b"}, "space or a control character"},
      {{"notes:a\tb"}, "space or a control character"},
      {{"notes:inbox\n"}, "space or a control character"},
      {{"notes:\x7f"}, "space or a control character"},
      {{"notes:a\u202eb"}, "is not opened"},
      // Another program's scheme is no link of this one's.
      {{"other:inbox"}, "it is not on"},
      {{"notesx:inbox"}, "it is not on"},
  };
  for (const auto& c : refused) {
    auto link = deep_link(c.arguments, kApp, kScheme);
    // An accepted command line may still hold no link, hence the fallback text. Each row has at
    // least one argument, so the first can be printed unchecked.
    ASSERT_FALSE(link) << c.arguments[0] << " opened " << link.value().value_or("nothing");
    EXPECT_NE(link.error().text.find(c.reason), std::string::npos)
        << c.arguments[0] << ": " << link.error().text;
  }
}

// The mark has to match exactly: a value after it or other capitals make it a different argument,
// and a link beside it changes nothing.
TEST(DeepLink, TheAutostartMarkIsSeenWhereverItStands) {
  const struct {
    std::vector<std::string> arguments;
    bool at_login;
  } cases[] = {
      {{}, false},
      {{"--autostart"}, true},
      {{"https://app.example:8443/a", "--autostart"}, true},
      {{"https://app.example:8443/a"}, false},
      {{"--autostart=1"}, false},
      {{"--AUTOSTART"}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(started_at_login(c.arguments), c.at_login)
        << (c.arguments.empty() ? "" : c.arguments[0]);
  }
}

// An accepted link is passed on only if parsing leaves it as it is. A dot segment would be
// resolved, also when written %2E%2e, but "a..b" and ".c" are ordinary names and stay. A raw quote
// in the query would be encoded, so q="x" gives nothing while q=%22%3E, encoded already, is kept.
TEST(DeepLink, AFirstStartsFrameStartsAtALinkTheWebViewRequestsAsWritten) {
  const struct {
    std::vector<std::string> arguments;
    std::optional<std::string> frame;  // nothing: the root first
  } cases[] = {
      {{"https://app.example:8443/inbox?id=4&x=a+b"}, "https://app.example:8443/inbox?id=4&x=a+b"},
      {{"notes:inbox/4"}, "https://app.example:8443/inbox/4"},
      {{"--autostart", "notes:a%2Fb"}, "https://app.example:8443/a%2Fb"},
      {{"https://app.example:8443/caf\u00e9"}, "https://app.example:8443/caf%C3%A9"},
      {{"https://app.example:8443/a..b/.c"}, "https://app.example:8443/a..b/.c"},
      // Nothing to follow, or a refused link: as before, root first and the refusal said.
      {{}, std::nullopt},
      {{"--autostart"}, std::nullopt},
      {{"https://evil.example/inbox"}, std::nullopt},
      {{"notes://evil.example/"}, std::nullopt},
      // Accepted, but the parser would request another address than the watch compares with.
      {{"HTTPS://APP.example:8443/a"}, std::nullopt},
      {{"notes:inbox#top"}, std::nullopt},
      {{"notes:../../evil"}, std::nullopt},
      {{"notes:a/%2E%2e/b"}, std::nullopt},
      {{"notes:a/."}, std::nullopt},
      {{"notes:a?q=%22%3E"}, "https://app.example:8443/a?q=%22%3E"},
      {{"notes:a?q=\"x\""}, std::nullopt},
      {{"notes:a?q='x'"}, std::nullopt},
      {{"notes:a|b"}, std::nullopt},
      {{"notes:a%zz"}, std::nullopt},
      {{"notes:a%4"}, std::nullopt},
  };
  for (const auto& c : cases) {
    // The link stands last in the rows that also have the mark, so the last argument names the row
    // best.
    const std::string name = c.arguments.empty() ? "" : c.arguments.back();
    // A refused link and no link look the same here; the reason for a refusal comes from deep_link
    // alone.
    EXPECT_EQ(first_frame(c.arguments, kApp, kScheme), c.frame) << name;
  }
}

}  // namespace
}  // namespace shell
