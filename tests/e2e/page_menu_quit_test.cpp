// The predefined Quit of a menu that the page made, on a tray icon of its own: chosen in the
// desktop's tray, it ends the program as the program's own Quit does.

#include "tray_fixture.h"

namespace quillmoor::test {
namespace {

TEST_F(TrayTest, APageMenusQuitEndsTheProgram) {
  ASSERT_TRUE(start_host(true, false));
  ASSERT_TRUE(start_remote());
  auto app = start_app();
  ASSERT_TRUE(app);
  ASSERT_TRUE(frame_loaded(*app));
  ASSERT_TRUE(eventually([&] { return logged("registered").size() == 1; })) << read_file(log);
  ASSERT_EQ(app->value(R"(
      const p = (m, c, a) => quillmoor.invoke(`plugin:${m}|${c}`, a);
      const [open] = await p('menu', 'new', {kind: 'MenuItem', options: {id: 'open', text: 'Open'}});
      const [quit] = await p('menu', 'new', {kind: 'Predefined', options: {item: 'Quit'}});
      const [menu] = await p('menu', 'new', {kind: 'Menu', options: {items: [open, quit]}});
      const [tray, id] = await p('tray', 'new', {options: {id: 'page-tray', menu}});
      return id;)"),
            "page-tray");
  ASSERT_TRUE(eventually([&] { return logged("registered").size() == 2; })) << read_file(log);
  const std::string registered = logged("registered")[1];
  const std::string name = registered.substr(0, registered.find('\t'));
  const std::string path = registered.substr(registered.find('\t') + 1);
  ASSERT_EQ(as_host({"layout", name, path}), "Open\nQuit\n");

  ASSERT_TRUE(as_host({"click", name, path, "Quit"}));
  auto status = app->wait_exit(15s);
  ASSERT_TRUE(status) << app->standard_error();
  EXPECT_EQ(*status, (ExitStatus{true, 0}));
}

}  // namespace
}  // namespace quillmoor::test
