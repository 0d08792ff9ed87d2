#include <sys/random.h>

#include "gtk_platform.h"

namespace shell::gtk {

void GtkPlatform::random_bytes(std::span<std::uint8_t> out) {
  std::size_t filled = 0;
  while (filled < out.size()) {
    // Interrupted or short reads are retried; the source never runs dry once seeded.
    ssize_t got = getrandom(out.data() + filled, out.size() - filled, 0);
    if (got > 0) filled += static_cast<std::size_t>(got);
  }
}

}  // namespace shell::gtk
