#include "desktop.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

namespace quillmoor::test {

namespace {

using namespace std::chrono_literals;

// Xlib reports errors through a global handler; a window that vanished mid-query is expected.
int ignore_x_errors(Display*, XErrorEvent*) {
  return 0;
}

template <typename T>
struct XFreeDeleter {
  void operator()(T* p) const {
    if (p) XFree(p);
  }
};

std::vector<unsigned long> cardinals(Display* x, ::Window window, const char* name, Atom type) {
  Atom property = XInternAtom(x, name, False);
  Atom actual_type = None;
  int format = 0;
  unsigned long count = 0, remaining = 0;
  unsigned char* raw = nullptr;
  if (XGetWindowProperty(x, window, property, 0, 65536, False, type, &actual_type, &format, &count,
                         &remaining, &raw) != Success) {
    return {};
  }
  std::unique_ptr<unsigned char, XFreeDeleter<unsigned char>> data(raw);
  if (!raw || format != 32) return {};
  auto* values = reinterpret_cast<unsigned long*>(raw);
  return {values, values + count};
}

}  // namespace

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "quillmoor-test-XXXXXX").string();
  if (char* made = mkdtemp(pattern.data())) path_ = made;
}

TempDir::~TempDir() {
  std::error_code ignored;
  if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

std::unique_ptr<Desktop> Desktop::start() {
  auto desktop = std::make_unique<Desktop>();
  int fds[2];
  if (pipe(fds) != 0) return nullptr;
  ChildProcess::Options xvfb_options;
  xvfb_options.pass_fd = fds[1];
  desktop->xvfb_ = ChildProcess::start(
      {"Xvfb", "-displayfd", "3", "-screen", "0", "1280x800x24", "-nolisten", "tcp", "-noreset"},
      xvfb_options);
  close(fds[1]);
  std::string number;
  char c = 0;
  while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  if (!desktop->xvfb_ || number.empty()) return nullptr;
  desktop->display_ = ":" + number;

  XSetErrorHandler(ignore_x_errors);
  desktop->x_ = XOpenDisplay(desktop->display_.c_str());
  if (!desktop->x_) return nullptr;

  desktop->bus_address_ = "unix:path=" + desktop->dir_.file("bus");
  desktop->bus_ = ChildProcess::start(
      {"dbus-daemon", "--session", "--nofork", "--address=" + desktop->bus_address_}, {});
  if (!desktop->bus_ ||
      !eventually([&] { return std::filesystem::exists(desktop->dir_.file("bus")); }, 10s)) {
    return nullptr;
  }

  ChildProcess::Options wm_options;
  wm_options.env = desktop->env();
  wm_options.env["HOME"] = desktop->dir_.path();
  desktop->wm_ = ChildProcess::start({"openbox", "--sm-disable"}, wm_options);
  Display* x = desktop->x_;
  bool wm_ready = desktop->wm_ && eventually([&] {
                    auto check =
                        cardinals(x, DefaultRootWindow(x), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
                    return !check.empty();
                  });
  if (!wm_ready) return nullptr;
  return desktop;
}

Desktop::~Desktop() {
  if (x_) XCloseDisplay(x_);
  wm_.reset();
  bus_.reset();
  xvfb_.reset();
}

std::map<std::string, std::string> Desktop::env() const {
  return {{"DISPLAY", display_},
          {"DBUS_SESSION_BUS_ADDRESS", bus_address_},
          {"GDK_BACKEND", "x11"},
          {"XDG_RUNTIME_DIR", dir_.path()}};
}

std::vector<::Window> Desktop::managed_windows() {
  auto list = cardinals(x_, DefaultRootWindow(x_), "_NET_CLIENT_LIST", XA_WINDOW);
  return {list.begin(), list.end()};
}

std::vector<::Window> Desktop::windows_titled(const std::string& title) {
  std::vector<::Window> found;
  Atom net_wm_name = XInternAtom(x_, "_NET_WM_NAME", False);
  Atom utf8 = XInternAtom(x_, "UTF8_STRING", False);
  for (::Window window : managed_windows()) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* raw = nullptr;
    if (XGetWindowProperty(x_, window, net_wm_name, 0, 1024, False, utf8, &type, &format, &count,
                           &remaining, &raw) == Success &&
        raw) {
      std::unique_ptr<unsigned char, XFreeDeleter<unsigned char>> data(raw);
      if (std::string(reinterpret_cast<char*>(raw), count) == title) found.push_back(window);
    }
  }
  return found;
}

int Desktop::mapped_popups() {
  ::Window root = 0, parent = 0, *children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(x_, DefaultRootWindow(x_), &root, &parent, &children, &count)) return 0;
  std::unique_ptr<::Window, XFreeDeleter<::Window>> owned(children);
  int popups = 0;
  for (unsigned int i = 0; i < count; ++i) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(x_, children[i], &attributes) && attributes.override_redirect &&
        attributes.map_state == IsViewable && attributes.width > 1 && attributes.height > 1) {
      ++popups;
    }
  }
  return popups;
}

Rect Desktop::frame_geometry(::Window window) {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(x_, window, &attributes)) return {};
  int x = 0, y = 0;
  ::Window child = 0;
  XTranslateCoordinates(x_, window, DefaultRootWindow(x_), 0, 0, &x, &y, &child);
  return {x, y, attributes.width, attributes.height};
}

WmState Desktop::wm_state(::Window window) {
  Atom wm_state = XInternAtom(x_, "WM_STATE", False);
  auto values = cardinals(x_, window, "WM_STATE", wm_state);
  if (values.empty()) return WmState::none;
  switch (values[0]) {
    case NormalState:
      return WmState::normal;
    case IconicState:
      return WmState::iconic;
    default:
      return WmState::withdrawn;
  }
}

bool Desktop::urgent(::Window window) {
  std::unique_ptr<XWMHints, XFreeDeleter<XWMHints>> hints(XGetWMHints(x_, window));
  return hints && (hints->flags & XUrgencyHint);
}

SizeHints Desktop::size_hints(::Window window) {
  XSizeHints hints{};
  long supplied = 0;
  SizeHints result;
  if (!XGetWMNormalHints(x_, window, &hints, &supplied)) return result;
  if (hints.flags & PMinSize) {
    result.min_width = hints.min_width;
    result.min_height = hints.min_height;
  }
  if (hints.flags & PMaxSize) {
    result.max_width = hints.max_width;
    result.max_height = hints.max_height;
  }
  return result;
}

std::optional<bool> Desktop::decorated(::Window window) {
  Atom motif = XInternAtom(x_, "_MOTIF_WM_HINTS", False);
  auto values = cardinals(x_, window, "_MOTIF_WM_HINTS", motif);
  constexpr unsigned long kDecorationsFlag = 1UL << 1;
  if (values.size() < 3 || !(values[0] & kDecorationsFlag)) return std::nullopt;
  return values[2] != 0;
}

std::optional<std::pair<std::string, std::string>> Desktop::wm_class(::Window window) {
  XClassHint hint{};
  if (!XGetClassHint(x_, window, &hint)) return std::nullopt;
  std::pair<std::string, std::string> names{hint.res_name ? hint.res_name : "",
                                            hint.res_class ? hint.res_class : ""};
  XFree(hint.res_name);
  XFree(hint.res_class);
  return names;
}

std::vector<unsigned long> Desktop::icon(::Window window) {
  auto values = cardinals(x_, window, "_NET_WM_ICON", XA_CARDINAL);
  if (values.size() < 2) return {};
  const std::size_t size = 2 + values[0] * values[1];
  if (values.size() < size) return {};
  values.resize(size);
  return values;
}

Rgb Desktop::pixel(int x, int y) {
  XSync(x_, False);
  XImage* image = XGetImage(x_, DefaultRootWindow(x_), x, y, 1, 1, AllPlanes, ZPixmap);
  if (!image) return {-1, -1, -1};
  unsigned long value = XGetPixel(image, 0, 0);
  XDestroyImage(image);
  return {static_cast<int>((value >> 16) & 0xFF), static_cast<int>((value >> 8) & 0xFF),
          static_cast<int>(value & 0xFF)};
}

void Desktop::save_screenshot(const std::string& path) {
  ChildProcess::Options options;
  options.env = env();
  run_command({"import", "-window", "root", path}, options);
}

void Desktop::close_via_window_manager(::Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(x_, "_NET_CLOSE_WINDOW", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = CurrentTime;
  event.xclient.data.l[1] = 2;  // a pager or taskbar asks, like a user would
  XSendEvent(x_, DefaultRootWindow(x_), False, SubstructureRedirectMask | SubstructureNotifyMask,
             &event);
  XFlush(x_);
}

int Desktop::xdotool(const std::vector<std::string>& args) {
  std::vector<std::string> argv{"xdotool"};
  argv.insert(argv.end(), args.begin(), args.end());
  ChildProcess::Options options;
  options.env = env();
  return run_command(argv, options);
}

}  // namespace quillmoor::test
