/*
 * Wraps each modifier in angle brackets, in the order given, and appends the key unchanged;
 * ISO_Level3_Shift alone is renamed, to Mod5.
 */
#include "gtk_accelerator.h"

namespace shell::gtk {

std::string gtk_accelerator(const Accelerator& accelerator) {
  std::string out;
  for (const std::string& modifier : accelerator.modifiers) {
    out += modifier == "ISO_Level3_Shift" ? "<Mod5>" : "<" + modifier + ">";
  }
  return out + accelerator.key;
}

}  // namespace shell::gtk
