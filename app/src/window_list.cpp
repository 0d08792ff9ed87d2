#include "window_list.h"

namespace quillmoor {

std::vector<shell::WindowSettings> window_list() {
  shell::WindowSettings main;
  main.label = std::string(kMainWindow);
  main.create_at_start = true;
  main.content_url = "index.html";
  main.title = std::string(kDisplayName);
  main.width = 1000;
  main.height = 600;
  main.min_width = 1000;
  main.min_height = 600;
  main.max_width = 1000;
  main.max_height = 600;
  main.center = false;
  main.resizable = false;
  main.maximizable = true;
  main.minimizable = true;
  main.closable = true;
  main.decorations = false;
  main.shadow = true;
  main.background_color = shell::Rgba{0x19, 0x19, 0x20, 0xFF};
  main.visible = true;
  main.focused = true;
  main.focusable = true;
  main.zoom_hotkeys = false;
  main.drag_drop = true;
  // Along the top, clear of the application's corners (its menu at the left, its window buttons
  // at the right), as the host page's strip has always been.
  main.drag_strip = shell::DragStrip{60, 120, 40};
  main.private_browsing = false;
  main.link_previews = true;
  return {main};
}

}  // namespace quillmoor
