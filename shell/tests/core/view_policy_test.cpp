// The order of a view's policy questions: which rule answers each, in a window, a popup and the
// sign-in window.

#include "shell/rules/view_policy.h"

#include <gtest/gtest.h>

namespace shell {
namespace {

using enum PolicyQuestion;
using Kind = NavigationKind;
using Step = PolicyStep;

TEST(ViewPolicy, ActionsGoToTheNavigationRuleAsTheViewNeedsThem) {
  struct Case {
    PolicyQuestion question;
    Kind kind;
    Step window, popup, sign_in, held;
  } cases[] = {
      {navigation_action, Kind::link, Step::navigation, Step::engine, Step::navigation,
       Step::navigation},
      // A held new window's script sets its address: that decides what it becomes.
      {navigation_action, Kind::script, Step::navigation, Step::engine, Step::navigation,
       Step::navigation},
      {navigation_action, Kind::link_new_tab, Step::navigation, Step::navigation, Step::navigation,
       Step::navigation},
      {new_window_action, Kind::blank_target, Step::navigation, Step::navigation, Step::navigation,
       Step::navigation},
      // window.open(): decided at `create`, once the popup features are known.
      {new_window_action, Kind::window_open, Step::engine, Step::engine, Step::engine,
       Step::engine},
      {other, Kind::link, Step::engine, Step::engine, Step::engine, Step::engine},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    EXPECT_EQ(policy_step({c.question, ViewRole::window, c.kind, {}}), c.window);
    EXPECT_EQ(policy_step({c.question, ViewRole::popup, c.kind, {}}), c.popup);
    EXPECT_EQ(policy_step({c.question, ViewRole::sign_in, c.kind, {}}), c.sign_in);
    EXPECT_EQ(policy_step({c.question, ViewRole::held, c.kind, {}}), c.held);
  }
}

TEST(ViewPolicy, AnUnshowableResponseIsADownloadBeforeThePageRuleIsAsked) {
  struct Case {
    const char* what;
    ResponseFacts response;
    Step window, sign_in;
  } cases[] = {
      // The sign-in window's page is asked again where it really is, after its redirects.
      {"the page, showable", {true, true, 200}, Step::navigation, Step::navigation},
      {"the page, a file type without a viewer",
       {true, false, 200},
       Step::download,
       Step::navigation},
      {"the page, an empty answer", {true, false, 204}, Step::navigation, Step::navigation},
      {"a frame's document, showable", {false, true, 200}, Step::engine, Step::engine},
      {"a frame's file", {false, false, 200}, Step::download, Step::engine},
      {"a frame's error page", {false, false, 404}, Step::engine, Step::engine},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(policy_step({response, ViewRole::window, Kind::script, c.response}), c.window);
    EXPECT_EQ(policy_step({response, ViewRole::popup, Kind::script, c.response}), Step::engine);
    EXPECT_EQ(policy_step({response, ViewRole::held, Kind::script, c.response}), Step::engine);
    EXPECT_EQ(policy_step({response, ViewRole::sign_in, Kind::script, c.response}), c.sign_in);
  }
}

}  // namespace
}  // namespace shell
