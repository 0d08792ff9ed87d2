/*
 * Checks the title, heading and message put on a dialog that a page's script opens. The label is
 * worked out from the application's origins, the address of the window's page and the origin said
 * to be asking. The asker is shown as the application only when it matches one of those origins
 * and the window's page is on it too; otherwise the text speaks of an embedded page, with its
 * origin if that is well formed.
 */
#include "shell/rules/script_dialog_label.h"

#include <gtest/gtest.h>

#include <vector>

namespace shell {
namespace {

// The long path is there to be kept out of sight: each row below checks that no part of it reaches
// the title.
constexpr const char* kHostPage =
    "https://app.example:8443/.well-known/com.norvane.quillmoor/index.html";

TEST(ScriptDialogLabel, NamesTheAskerAndNeverTheHostPage) {
  const std::vector<std::string> origins{"https://app.example:8443"};
  // The asker has to be a bare origin in its normal form. One with a path or in capitals is not
  // tidied up to match the application; it is labelled as an embedded page without a name.
  const struct {
    const char* page;
    std::optional<std::string> asker;
    const char* title;
    const char* heading;
  } cases[] = {
      // The application, under its site.
      {kHostPage, "https://app.example:8443", "app.example:8443", "app.example:8443 says"},
      // A frame of another origin inside it, by its origin.
      {kHostPage, "https://ads.example", "An embedded page at https://ads.example says",
       "An embedded page at https://ads.example says"},
      // Same host, another port or scheme: another origin.
      {kHostPage, "https://app.example", "An embedded page at https://app.example says",
       "An embedded page at https://app.example says"},
      {kHostPage, "http://app.example:8443", "An embedded page at http://app.example:8443 says",
       "An embedded page at http://app.example:8443 says"},
      // Nobody vouched, or the word names no one.
      {kHostPage, std::nullopt, "An embedded page says", "An embedded page says"},
      {kHostPage, "null", "An embedded page says", "An embedded page says"},
      {kHostPage, "", "An embedded page says", "An embedded page says"},
      {kHostPage, "https://app.example:8443/path", "An embedded page says",
       "An embedded page says"},
      {kHostPage, "HTTPS://APP.EXAMPLE:8443", "An embedded page says", "An embedded page says"},
      // The application's origin speaks for it only on the window's own page.
      {"https://elsewhere.example/", "https://elsewhere.example",
       "An embedded page at https://elsewhere.example says",
       "An embedded page at https://elsewhere.example says"},
      {"https://elsewhere.example/", "https://app.example:8443",
       "An embedded page at https://app.example:8443 says",
       "An embedded page at https://app.example:8443 says"},
  };
  for (const auto& c : cases) {
    const auto label = label_script_dialog("app", origins, {c.page, c.asker});
    EXPECT_EQ(label.title, c.title) << c.asker.value_or("(none)") << " on " << c.page;
    EXPECT_EQ(label.heading, c.heading) << c.asker.value_or("(none)") << " on " << c.page;
    EXPECT_EQ(label.title.find("/.well-known/"), std::string::npos);
    // An unset message means that the label does not replace the page's own text.
    EXPECT_FALSE(label.message) << "the page's own message is shown";
  }
}

// Whichever frame asks, and whatever text it set, leaving says only that the page asks.
TEST(ScriptDialogLabel, LeavingAPageNamesNobodyAndShowsNoTextOfThePage) {
  const std::vector<std::string> origins{"https://app.example:8443"};
  for (const std::optional<std::string>& asker :
       {std::optional<std::string>("https://app.example:8443"),
        std::optional<std::string>("https://ads.example"), std::optional<std::string>()}) {
    // The trailing true marks the dialog as one about leaving the page. It overrides the naming
    // rules, so the application, a foreign frame and an unknown asker all get the same words.
    const auto label = label_script_dialog("app", origins, {kHostPage, asker, true});
    EXPECT_EQ(label.title, "Leave this page?");
    EXPECT_EQ(label.heading, "Leave this page?");
    EXPECT_EQ(label.message, "Changes you made may not be saved.");
  }
}

// An https origin without a port is titled by its host alone, whereas the 8443 in the cases above
// stays visible because it is part of what identifies the site.
TEST(ScriptDialogLabel, TheDefaultPortIsLeftOut) {
  const std::vector<std::string> origins{"https://app.example"};
  const auto label = label_script_dialog(
      "app", origins, {"https://app.example/.well-known/x/index.html", "https://app.example"});
  EXPECT_EQ(label.title, "app.example");
  EXPECT_EQ(label.heading, "app.example says");
}

}  // namespace
}  // namespace shell
