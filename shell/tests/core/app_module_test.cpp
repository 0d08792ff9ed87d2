// What the app module says about the application, and its per-window listener list.

#include <gtest/gtest.h>

#include "module_harness.h"

namespace shell {
namespace {

using testing::ModuleHarness;
using testing::rejected;
using testing::resolved;

// The harness supplies the fixed identity and version that these answers repeat.
TEST(AppModule, AnswersFromTheIdentityAndTheShellsVersion) {
  ModuleHarness run;
  EXPECT_EQ(run.call("main", "plugin:app|version"), resolved("1.2.3"));
  EXPECT_EQ(run.call("main", "plugin:app|name"), resolved("demoapp"));
  EXPECT_EQ(run.call("main", "plugin:app|identifier"), resolved("org.example.demoapp"));
  EXPECT_EQ(run.call("main", "plugin:app|shell_version"), resolved("0.3.0"));
  // The platform's answer, whatever it is.
  EXPECT_EQ(run.call("main", "plugin:app|bundle_type"), resolved("unpackaged"));
  // Changed after the first answer, so the second call shows that the platform is asked each time
  // and no earlier answer is kept.
  run.platform().bundle = "deb";
  EXPECT_EQ(run.call("main", "plugin:app|bundle_type"), resolved("deb"));
}

// A listener is identified by window, event and handler together. Both windows register the same
// event and handler, so only the calling window can tell the two apart.
TEST(AppModule, ListenersAreKeptPerWindowAndRemovedByTheirOwner) {
  ModuleHarness run;
  const Json focus{{"event", "focus"}, {"handler", 4}};
  EXPECT_EQ(run.call("main", "plugin:app|register_listener", focus), resolved(nullptr));
  EXPECT_EQ(run.call("other", "plugin:app|register_listener", focus), resolved(nullptr));
  // Handler 5 was never registered: the call still resolves with null, and both listeners stay.
  EXPECT_EQ(
      run.call("other", "plugin:app|remove_listener", Json{{"event", "focus"}, {"handler", 5}}),
      resolved(nullptr));
  ASSERT_EQ(run.modules().app_listeners().size(), 2u);

  EXPECT_EQ(run.call("other", "plugin:app|remove_listener", focus), resolved(nullptr));
  // ASSERT guards the [0] below, which would be out of range on an empty list.
  ASSERT_EQ(run.modules().app_listeners().size(), 1u);
  EXPECT_EQ(run.modules().app_listeners()[0].window, "main");
  // Closing a window drops its listeners without a remove call from the page.
  run.close("main");
  EXPECT_TRUE(run.modules().app_listeners().empty());
}

// The desktop's word, both ways; a refused change says why and changes nothing.
TEST(AppModule, StartAtLoginIsTheDesktopsToTurnOnAndOff) {
  ModuleHarness run;
  EXPECT_EQ(run.call("main", "plugin:app|start_at_login"), resolved(false));
  EXPECT_EQ(run.call("main", "plugin:app|set_start_at_login", Json{{"enabled", true}}),
            resolved(nullptr));
  // Looks at the fake desktop itself, so the setting must have reached it and not just be echoed
  // by the module.
  EXPECT_TRUE(run.desktop().at_login);
  EXPECT_EQ(run.call("main", "plugin:app|start_at_login"), resolved(true));
  EXPECT_EQ(run.call("main", "plugin:app|set_start_at_login", Json{{"enabled", false}}),
            resolved(nullptr));
  EXPECT_FALSE(run.desktop().at_login);

  // The string "yes" is not converted to a boolean; the call is rejected with the argument and
  // command named.
  EXPECT_EQ(
      run.call("main", "plugin:app|set_start_at_login", Json{{"enabled", "yes"}}),
      rejected("invalid args `enabled` for command `set_start_at_login`: expected a boolean"));
  // From here the fake desktop refuses changes, and its text must reach the page unaltered.
  run.desktop().login_error = "cannot write the entry";
  EXPECT_EQ(run.call("main", "plugin:app|set_start_at_login", Json{{"enabled", true}}),
            rejected("cannot write the entry"));
  // It was turned off above, so still being false shows the refused request to enable it had no
  // effect.
  EXPECT_FALSE(run.desktop().at_login);
}

}  // namespace
}  // namespace shell
