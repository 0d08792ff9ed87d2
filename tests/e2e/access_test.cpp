// The access rules in the real program: what the host page and the remote application, as the
// window's own page, may call of the shell's plug-in commands.

#include "e2e_fixture.h"

namespace quillmoor::test {
namespace {

using namespace std::chrono_literals;

class AccessTest : public DesktopTest {};

// The call's answer, or its rejection as {"rejected": text}.
std::string call(const std::string& invocation) {
  return "try { return await " + invocation + "; } catch (e) { return {rejected: e}; }";
}

void expect_rules_hold(AppProcess& app) {
  EXPECT_EQ(app.value(call("quillmoor.invoke('plugin:window|inner_size')")),
            (Json{{"width", 1000}, {"height", 600}}));
  EXPECT_EQ(app.value(call("quillmoor.invoke('plugin:window|is_visible')")), true);
  for (const char* refused : {"plugin:window|show", "plugin:window|set_size",
                              "plugin:opener|open_path", "plugin:webview|create_webview"}) {
    EXPECT_EQ(app.value(call(std::string("quillmoor.invoke('") + refused + "', {})")),
              (Json{{"rejected", std::string("Command ") + refused + " not allowed by ACL"}}))
        << refused;
  }
  // The application's own commands are outside the rules.
  EXPECT_EQ(app.value(call("quillmoor.invoke('show_window')")), nullptr);
}

TEST_F(AccessTest, TheHostPageAndTheRemoteApplicationAtTheTopMayCallTheGrantedCommands) {
  ASSERT_TRUE(start_remote());
  auto app = start_app();
  ASSERT_TRUE(app);
  {
    SCOPED_TRACE("host page");
    expect_rules_hold(*app);
  }
  const std::string remote_origin = "https://127.0.0.1:" + std::to_string(QUILLMOOR_E2E_PORT);
  app->eval("location.href = '" + remote_origin + "/page2?from=test#top'; return true;");
  ASSERT_TRUE(app->page_eventually("location.origin === '" + remote_origin +
                                       "' && document.readyState === 'complete' && "
                                       "typeof window.quillmoor === 'object'",
                                   20s))
      << app->standard_error();
  {
    SCOPED_TRACE("remote application at the top");
    expect_rules_hold(*app);
  }
}

}  // namespace
}  // namespace quillmoor::test
