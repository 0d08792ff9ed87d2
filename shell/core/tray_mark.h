#pragma once
// The marks of the tray icon as pictures: a disc in the mark's colour inside a white ring, which
// keeps it apart from an icon of any colour.

#include "presence_rules.h"
#include "shell/seam/desktop.h"

namespace shell {

// The mark alone, filling `size` x `size`: the overlay that trays draw over their icon's
// bottom-right quarter. No mark, or no size, is an empty picture.
Pixmap tray_mark(TrayMark mark, int size);

// `icon` with the mark over its bottom-right quarter, drawn as such a tray would: the icon for
// trays that show a picture of its own for an item that needs attention.
Pixmap with_tray_mark(Pixmap icon, TrayMark mark);

}  // namespace shell
