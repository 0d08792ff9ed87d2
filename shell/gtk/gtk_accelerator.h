#pragma once
// An accelerator in GTK's own notation, for a popover menu's items.

#include <string>

#include "shell/seam/desktop.h"

namespace shell::gtk {

// "<Control><Shift>q".
std::string gtk_accelerator(const Accelerator& accelerator);

}  // namespace shell::gtk
