#pragma once
// A desktop of a test's own, with a session bus: either a virtual X display with a window manager
// (so that minimising and moving really happen), or a headless Wayland compositor. Everything is
// stopped when the test is done.

#include <X11/Xlib.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "test_support.h"

namespace quillmoor::test {

struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
};

struct Rgb {
  int red = 0, green = 0, blue = 0;
  bool operator==(const Rgb&) const = default;
};

enum class WmState { none, normal, iconic, withdrawn };

enum class DesktopKind { x11, wayland };
// The kind the test run asks for: QUILLMOOR_E2E_DESKTOP=wayland gives Wayland, anything else X11.
DesktopKind requested_desktop_kind();

// A screenshot's pixels, row by row, three bytes each.
struct Image {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
  Rgb at(int x, int y) const;
};

struct SizeHints {
  int min_width = -1, min_height = -1, max_width = -1, max_height = -1;
};

class Desktop {
 public:
  // `x_screen`: the X display's screen, as start_xvfb takes it.
  static std::unique_ptr<Desktop> start(DesktopKind kind = requested_desktop_kind(),
                                        const std::string& x_screen = shell::testing::kScreen);
  Desktop() = default;  // use start()
  Desktop(const Desktop&) = delete;
  Desktop& operator=(const Desktop&) = delete;
  ~Desktop();

  DesktopKind kind() const { return kind_; }
  // The display, the session bus and the like, for a program started on this desktop.
  std::map<std::string, std::string> env() const;
  const TempDir& dir() const { return dir_; }
  // The whole screen as the X server or the compositor has it.
  std::optional<Image> screenshot();
  // What the compositor printed.
  std::string compositor_log() const;
  // The Wayland desktop's fake seat: the pointer to (x, y) on the screen, and a press or release
  // of a button (a Linux button code; 272 is the left one). True once the compositor has it.
  bool pointer_to(int x, int y);
  bool button(bool pressed, int code = 272);

  // The rest asks the X server and its window manager: on a Wayland desktop a call fails the test.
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
  // From this call on, keeps what clients ask of the window manager by messages to the root
  // window, per window: moves (_NET_WM_MOVERESIZE), minimising (WM_CHANGE_STATE), state changes
  // (_NET_WM_STATE), activation (_NET_ACTIVE_WINDOW). A client's messages arrive in the order it
  // sent them, so one sent last tells that the earlier ones have all been heard.
  void watch_requests();
  int requests(::Window window, const std::string& type);  // the message type's atom name
  int move_requests(::Window window);  // the moves among the _NET_WM_MOVERESIZE requests

 private:
  bool start_bus();
  bool start_x11(const std::string& screen);
  bool start_wayland();
  bool x11_only(const char* what);
  bool seat(const std::string& command);

  DesktopKind kind_ = DesktopKind::x11;
  TempDir dir_;
  std::string display_;  // the X display, or the Wayland socket's name
  std::string bus_address_;
  std::optional<ChildProcess> xvfb_, wm_, compositor_, bus_;
  Display* x_ = nullptr;
  Display* watch_ = nullptr;  // a connection of its own, hearing the root window's messages
  struct Request {
    ::Window window;
    Atom type;
    long action;  // the third datum: what _NET_WM_MOVERESIZE asks
  };
  void hear_requests();
  std::vector<Request> requests_;
};

}  // namespace quillmoor::test
