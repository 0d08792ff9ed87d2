#pragma once
// An XSETTINGS manager of a test's own, as a desktop's settings daemon is one: it owns the
// screen's settings selection and publishes the settings on its window, and GTK programs on the
// display take them as the desktop's. Gone, with its connection, when this goes.

#include <X11/Xlib.h>

#include <map>
#include <memory>
#include <string>

namespace quillmoor::test {

class XSettings {
 public:
  // The integer settings ("Xft/DPI" and the like) on X display `display`; nothing when the
  // display cannot be opened or another manager holds the selection.
  static std::unique_ptr<XSettings> start(const std::string& display,
                                          const std::map<std::string, int>& settings);
  XSettings() = default;  // use start()
  XSettings(const XSettings&) = delete;
  XSettings& operator=(const XSettings&) = delete;
  ~XSettings();

  // Publishes new values: clients that watch the window see the change.
  void set(const std::map<std::string, int>& settings);

 private:
  Display* x_ = nullptr;
  ::Window window_ = 0;
  Atom property_ = 0;
  unsigned serial_ = 0;
};

}  // namespace quillmoor::test
