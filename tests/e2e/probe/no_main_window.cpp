// A window list without window `main`, for the test of the start-up failure it causes.

#include "window_list.h"

namespace quillmoor {

std::vector<shell::WindowSettings> window_list() {
  shell::WindowSettings other;
  other.label = "other";
  other.content_url = "index.html";
  other.title = "Quillmoor";
  other.width = 1000;
  other.height = 600;
  other.resizable = false;
  other.decorations = false;
  return {other};
}

}  // namespace quillmoor
