#pragma once
// A desktop of a test's own: a virtual X display, a window manager (so that minimising and moving
// really happen), and a session bus. Everything is stopped when the test is done.

#include <X11/Xlib.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "child_process.h"

namespace quillmoor::test {

class TempDir {
 public:
  TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir();
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
};

struct Rgb {
  int red = 0, green = 0, blue = 0;
  bool operator==(const Rgb&) const = default;
};

enum class WmState { none, normal, iconic, withdrawn };

struct SizeHints {
  int min_width = -1, min_height = -1, max_width = -1, max_height = -1;
};

class Desktop {
 public:
  static std::unique_ptr<Desktop> start();
  Desktop() = default;  // use start()
  Desktop(const Desktop&) = delete;
  Desktop& operator=(const Desktop&) = delete;
  ~Desktop();

  // DISPLAY, the session bus and the like, for a program started on this desktop.
  std::map<std::string, std::string> env() const;
  const TempDir& dir() const { return dir_; }

  // The window manager's managed windows whose title is exactly `title`.
  std::vector<::Window> windows_titled(const std::string& title);
  std::vector<::Window> managed_windows();
  // Mapped override-redirect windows (menus and popups).
  int mapped_popups();
  Rect frame_geometry(::Window window);  // on the root window
  WmState wm_state(::Window window);
  bool urgent(::Window window);  // the urgency hint of WM_HINTS
  SizeHints size_hints(::Window window);
  std::optional<bool> decorated(::Window window);  // from the Motif hints
  // WM_CLASS: the instance name and the class name.
  std::optional<std::pair<std::string, std::string>> wm_class(::Window window);
  // The first icon of _NET_WM_ICON: width, height, then ARGB pixels.
  std::vector<unsigned long> icon(::Window window);
  Rgb pixel(int x, int y);  // of the root window
  void save_screenshot(const std::string& path);
  // Asks the window manager to close the window, as its close button would.
  void close_via_window_manager(::Window window);
  int xdotool(const std::vector<std::string>& args);

 private:
  TempDir dir_;
  std::string display_;
  std::string bus_address_;
  std::optional<ChildProcess> xvfb_, wm_, bus_;
  Display* x_ = nullptr;
};

}  // namespace quillmoor::test
