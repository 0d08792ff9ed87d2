// The predefined Quit of a menu that the page made, on a tray icon of its own: chosen in the
// desktop's tray, it ends the program as the program's own Quit does.

#include "tray_fixture.h"

namespace quillmoor::test {
namespace {

TEST_F(TrayTest, APageMenusQuitEndsTheProgram) {
  auto app = start_with_tray();
  ASSERT_TRUE(app);
  ASSERT_EQ(app->value(R"(
      const p = (m, c, a) => quillmoor.invoke(`plugin:${m}|${c}`, a);
      const [open] = await p('menu', 'new', {kind: 'MenuItem', options: {id: 'open', text: 'Open'}});
      const [quit] = await p('menu', 'new', {kind: 'Predefined', options: {item: 'Quit'}});
      const [menu] = await p('menu', 'new', {kind: 'Menu', options: {items: [open, quit]}});
      const [tray, id] = await p('tray', 'new', {options: {id: 'page-tray', menu}});
      return id;)"),
            "page-tray");
  const auto item = registered_item(2);
  ASSERT_TRUE(item);
  const auto& [name, path] = *item;
  ASSERT_EQ(as_host({"layout", name, path}), "Open\nQuit\n");

  ASSERT_TRUE(as_host({"click", name, path, "Quit"}));
  auto status = app->wait_exit(15s);
  ASSERT_TRUE(status) << app->standard_error();
  EXPECT_EQ(*status, (ExitStatus{true, 0}));
}

}  // namespace
}  // namespace quillmoor::test
