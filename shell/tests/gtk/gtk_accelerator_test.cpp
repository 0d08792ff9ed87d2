// Accelerators as pages write them, in GTK's notation for a popover menu.

#include "gtk_accelerator.h"

#include <gtest/gtest.h>

#include "accelerator.h"

namespace shell::gtk {
namespace {

// A letter key comes out in lower case even with Shift, which stands in its own brackets:
// "ctrl+shift+S" gives "<Control><Shift>s". In "Ctrl++" the first plus separates and the second is
// the key, which GTK calls "plus".
TEST(GtkAccelerator, ModifiersInBracketsThenTheKey) {
  const struct {
    const char* written;
    const char* gtk;
  } cases[] = {
      {"CmdOrCtrl+Q", "<Control>q"}, {"ctrl+shift+S", "<Control><Shift>s"},
      {"Alt+F4", "<Alt>F4"},         {"Super+Space", "<Super>space"},
      {"Ctrl++", "<Control>plus"},   {"Shift+PageDown", "<Shift>Page_Down"},
      {"AltGr+E", "<Mod5>e"},        {"F12", "F12"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.written);
    auto parsed = parse_accelerator(c.written);
    ASSERT_TRUE(parsed) << parsed.error().text;
    EXPECT_EQ(gtk_accelerator(parsed.value()), c.gtk);
  }
}

}  // namespace
}  // namespace shell::gtk
