// The opener's page module in the real window's host page: what reaches the opener, what is
// refused, and that no page script can replace the module.

#include <filesystem>
#include <fstream>

#include "e2e_fixture.h"

namespace quillmoor::test {
namespace {

using namespace std::chrono_literals;

class OpenerModuleTest : public DesktopTest {};

TEST_F(OpenerModuleTest, OpenUrlOpensOnlyUrlsInTheScope) {
  auto app = start_app();
  ASSERT_TRUE(app);

  EXPECT_EQ(app->value("return await quillmoor.opener.openUrl('https://example.org/a?b=1#c');"),
            nullptr);
  EXPECT_TRUE(eventually([&] { return !app->opener_calls().empty(); }, 10s));

  const char* refused[] = {"file:///etc/passwd", "smb://x/y", "javascript:alert(1)"};
  for (const char* url : refused) {
    SCOPED_TRACE(url);
    Json answer = app->eval(std::string("return await quillmoor.opener.openUrl('") + url + "');");
    EXPECT_EQ(answer,
              (Json{{"ok", false}, {"value", std::string("Not allowed to open url ") + url}}));
  }
  // Through the page API directly, a program of the page's choosing is refused too.
  EXPECT_EQ(app->eval("return await quillmoor.invoke('plugin:opener|open_url',"
                      "  {url: 'https://example.org/with', with: '/usr/bin/xterm'});"),
            (Json{{"ok", false}, {"value", "opening with a chosen program is not allowed"}}));
  // No permission grants opening local paths.
  EXPECT_EQ(app->eval("return await quillmoor.opener.openPath('/etc/passwd');"),
            (Json{{"ok", false}, {"value", "Command plugin:opener|open_path not allowed by ACL"}}));

  EXPECT_EQ(app->opened_before_sentinel(), std::vector<std::string>{"https://example.org/a?b=1#c"});
  const std::vector<std::string> expected{
      "argc=1\targ=https://example.org/a?b=1#c\tfd0=/dev/null\tfd1=/dev/null\tfd2=/dev/null"};
  EXPECT_EQ(app->opener_calls().front(), expected.front());
}

// Where there is no GPU (as on the test display), the shell keeps GTK from setting up GL through
// GDK_DEBUG, for itself and for WebKit's web processes; the user's programs must not inherit it.
TEST_F(OpenerModuleTest, TheOpenerInheritsNoneOfTheShellsOwnRendererSettings) {
  for (const char* variable : {"GDK_DEBUG", "GSK_RENDERER"}) {
    SCOPED_TRACE(variable);
    AppOptions options;
    options.env["QUILLMOOR_TEST_OPENER_ENV"] = variable;
    auto app = start_app(std::move(options));
    ASSERT_TRUE(app);
    EXPECT_EQ(app->value("return await quillmoor.opener.openUrl('https://example.org/');"),
              nullptr);
    ASSERT_TRUE(eventually([&] { return !app->opener_calls().empty(); }, 10s));
    EXPECT_EQ(app->opener_calls()[0],
              "argc=1\targ=https://example.org/\tfd0=/dev/null\tfd1=/dev/null\tfd2=/dev/null\t" +
                  std::string(variable) + "=unset");
  }
}

// Without a file manager on the bus the folder opens; with one, it is asked to show the item.
TEST_F(OpenerModuleTest, RevealItemShowsTheItemInTheFileManagerOrOpensItsFolder) {
  auto app = start_app();
  ASSERT_TRUE(app);
  TempDir dir;
  const std::string folder = std::filesystem::canonical(dir.path()).string() + "/two words";
  std::filesystem::create_directory(folder);
  std::ofstream(folder + "/notes.txt") << "notes";
  const std::string reveal =
      "return await quillmoor.opener.revealItem(" + Json(folder + "/notes.txt").dump() + ");";

  EXPECT_EQ(app->value(reveal), nullptr);
  const std::vector<std::string> folder_opened{"argc=1\targ=" + folder +
                                               "\tfd0=/dev/null\tfd1=/dev/null\tfd2=/dev/null"};
  EXPECT_EQ(app->opener_calls(), folder_opened);

  const std::string log = dir.file("file-manager.log");
  auto file_manager = start_file_manager(log);
  ASSERT_TRUE(file_manager);

  EXPECT_EQ(app->value(reveal), nullptr);
  std::string uri = "file://" + folder + "/notes.txt";
  uri.replace(uri.find("two words"), 9, "two%20words");
  EXPECT_EQ(read_file(log), "owned\nShowItems\t" + uri + "\tstartup=\n");
  EXPECT_EQ(app->opener_calls(), folder_opened) << "the file manager took it";

  EXPECT_EQ(app->eval("return await quillmoor.opener.revealItem('notes.txt');"),
            (Json{{"ok", false}, {"value", "the path is not absolute: notes.txt"}}));
}

TEST_F(OpenerModuleTest, NoPageScriptCanReplaceOrRemoveTheModule) {
  auto app = start_app();
  ASSERT_TRUE(app);
  EXPECT_EQ(app->value(R"js(
    const before = quillmoor.opener;
    const attempts = [
      () => { quillmoor.opener = { openUrl: () => 'swapped' }; },
      () => { delete quillmoor.opener; },
      () => { Object.defineProperty(quillmoor, 'opener', { value: {} }); },
      () => { quillmoor.opener.openUrl = () => 'swapped'; },
      () => { quillmoor.extra = {}; },
    ];
    // Whether a failed attempt throws depends on the caller's strictness; the outcome does not.
    for (const attempt of attempts) {
      try { attempt(); } catch (e) {}
    }
    return { kept: quillmoor.opener === before && typeof before.openUrl === 'function',
             sealed: Object.isFrozen(quillmoor) && Object.isFrozen(before),
             functions: Object.keys(before).sort(), extra: 'extra' in quillmoor };
  )js"),
            Json::parse(R"({"kept":true,"sealed":true,
                            "functions":["openPath","openUrl","revealItem"],"extra":false})"));
}

}  // namespace
}  // namespace quillmoor::test
