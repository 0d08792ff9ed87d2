#pragma once
// Pictures decoded by GTK's image loaders into plain pixels.

#include <string>

#include "shell/expected.h"
#include "shell/seam/desktop.h"

namespace shell::gtk {

// From an encoded file's bytes (PNG, JPEG or TIFF), or from a file; the error is the loader's
// reason.
Expected<Pixmap> decode_image(const Bytes& encoded);
Expected<Pixmap> read_image(const std::string& path);

}  // namespace shell::gtk
