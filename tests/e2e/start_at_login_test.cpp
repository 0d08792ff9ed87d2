// Start at login: the page turns it on and off, and the program's entry appears in and goes from
// the autostart folder of the user's config folder (the test's own), starting this very program.

#include <filesystem>
#include <fstream>

#include "e2e_fixture.h"

namespace quillmoor::test {
namespace {

using namespace std::chrono_literals;

class StartAtLoginTest : public DesktopTest {};

std::string call(const std::string& invocation) {
  return "try { return await " + invocation + "; } catch (e) { return {rejected: e}; }";
}

TEST_F(StartAtLoginTest, TheEntryAppearsAndGoesAsThePageAsks) {
  auto app = start_app();
  ASSERT_TRUE(app);
  const std::string entry = app->config_home() + "/autostart/com.norvane.quillmoor.desktop";
  const std::string exec =
      "Exec=\"" + std::filesystem::canonical(QUILLMOOR_E2E_BINARY).string() + "\" --autostart\n";
  const std::string ask = "quillmoor.invoke('plugin:app|start_at_login')";
  EXPECT_EQ(app->value(call(ask)), false);

  const struct {
    bool enabled;
    bool twice;  // asked again: nothing changes
  } steps[] = {{true, false}, {true, true}, {false, false}, {false, true}};
  for (const auto& step : steps) {
    SCOPED_TRACE(std::string(step.enabled ? "on" : "off") + (step.twice ? " again" : ""));
    EXPECT_EQ(app->value(call(std::string("quillmoor.invoke('plugin:app|set_start_at_login', "
                                          "{enabled: ") +
                              (step.enabled ? "true" : "false") + "})")),
              nullptr);
    EXPECT_EQ(std::filesystem::exists(entry), step.enabled);
    if (step.enabled) {
      const std::string text = read_file(entry);
      EXPECT_TRUE(text.starts_with("[Desktop Entry]\nType=Application\nName=quillmoor\n")) << text;
      EXPECT_NE(text.find("\n" + exec), std::string::npos) << text;
    }
    EXPECT_EQ(app->value(call(ask)), step.enabled);
  }
  EXPECT_EQ(
      app->value(call("quillmoor.invoke('plugin:app|set_start_at_login', {enabled: 1})")),
      (Json{{"rejected",
             "invalid args `enabled` for command `set_start_at_login`: expected a boolean"}}));
}

// A folder that cannot be made leaves the page with the reason, and the program running.
TEST_F(StartAtLoginTest, AnAutostartFolderThatCannotBeMadeIsTheReason) {
  TempDir dir;
  std::filesystem::create_directories(dir.file("config"));
  { std::ofstream(dir.file("config/autostart")) << "a file where the folder goes"; }
  AppOptions options;
  options.config_home = dir.file("config");
  auto app = start_app(options);
  ASSERT_TRUE(app);
  const Json answer =
      app->value(call("quillmoor.invoke('plugin:app|set_start_at_login', {enabled: true})"));
  ASSERT_TRUE(answer.is_object()) << answer.dump();
  EXPECT_TRUE(answer.value("rejected", "").starts_with("cannot ")) << answer.dump();
  EXPECT_EQ(app->value(call("quillmoor.invoke('plugin:app|start_at_login')")), false);
  EXPECT_TRUE(app->running());
}

}  // namespace
}  // namespace quillmoor::test
