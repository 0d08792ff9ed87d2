/*
 * Builds a private desktop for a test, either Xvfb with openbox or a headless Weston, each with
 * its own session bus, and lets the test look at it and act on it. The environment handed out to
 * programs is what ties them to this desktop, so it is complete only after the display and the bus
 * are up. On X11 the questions go through one Xlib connection, and a second one listens for
 * messages that clients send to the root window. On Wayland there is no such connection: input
 * goes through the fake seat's socket, and the X queries fail the test.
 */
#include "desktop.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string_view>
#include <thread>

#include "test_failure.h"

namespace quillmoor::test {

namespace {

using namespace std::chrono_literals;

// Xlib reports errors through a global handler; a window that vanished mid-query is expected.
int ignore_x_errors(Display*, XErrorEvent*) {
  // Returning lets Xlib carry on, where its default handler would exit the test program; the
  // failed call then reports the failure through its own result.
  return 0;
}

// Lets a unique_ptr give back memory that Xlib allocated, which must go to XFree and not to
// delete.
template <typename T>
struct XFreeDeleter {
  void operator()(T* p) const {
    if (p) XFree(p);
  }
};

// Reads a property of 32-bit items. Xlib hands these over as unsigned long, whatever the size of
// that type, so the vector has one element per item. A property that is missing or of another type
// gives an empty result.
std::vector<unsigned long> cardinals(Display* x, ::Window window, const char* name, Atom type) {
  Atom property = XInternAtom(x, name, False);
  Atom actual_type = None;
  int format = 0;
  unsigned long count = 0, remaining = 0;
  unsigned char* raw = nullptr;
  // The length is counted in 32-bit units, so at most 65536 values are read and a longer property
  // is cut there.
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

DesktopKind requested_desktop_kind() {
  const char* kind = std::getenv("QUILLMOOR_E2E_DESKTOP");
  return kind && std::string_view(kind) == "wayland" ? DesktopKind::wayland : DesktopKind::x11;
}

Rgb Image::at(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return {-1, -1, -1};
  // Rows follow one another with three values per pixel: at width 1280, the pixel (2, 1) starts at
  // (1280 + 2) * 3 = 3846.
  const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
  return {rgb[i], rgb[i + 1], rgb[i + 2]};
}

std::unique_ptr<Desktop> Desktop::start(DesktopKind kind, const std::string& x_screen) {
  auto desktop = std::make_unique<Desktop>();
  desktop->kind_ = kind;
  const bool started =
      kind == DesktopKind::wayland ? desktop->start_wayland() : desktop->start_x11(x_screen);
  // Whatever had started by then is ended by the destructor of the half-built desktop.
  if (!started) return nullptr;
  return desktop;
}

bool Desktop::start_bus() {
  auto address = shell::testing::start_session_bus(dir_, bus_);
  if (!address) return false;
  bus_address_ = *address;
  return true;
}

bool Desktop::start_x11(const std::string& screen) {
  auto display = start_xvfb(xvfb_, screen);
  if (!display) return false;
  display_ = *display;

  XSetErrorHandler(ignore_x_errors);
  x_ = XOpenDisplay(display_.c_str());
  if (!x_) return false;
  if (!start_bus()) return false;

  ChildProcess::Options wm_options;
  // env() needs display_ and the bus address, which is why the window manager comes last.
  wm_options.env = env();
  wm_options.env["HOME"] = dir_.path();
  wm_ = ChildProcess::start({"openbox", "--sm-disable"}, wm_options);
  Display* x = x_;
  return wm_ && eventually([&] {
           // A window manager that follows the EWMH sets this property on the root window, so its
           // presence shows that openbox has taken over and not merely that its process exists.
           auto check = cardinals(x, DefaultRootWindow(x), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
           return !check.empty();
         });
}

// Weston's headless output, drawn on the CPU so that screenshots show what a screen would. The
// debug protocol lets the screenshot tool in; the desktop's own folder is the runtime folder, so
// the socket is the test's alone. The headless backend has no input devices, and so no seat, which
// no real desktop lacks (and WebKit does not expect): a fake seat gives it a pointer and keyboard.
bool Desktop::start_wayland() {
  display_ = "wayland-test";
  ChildProcess::Options options;
  // The empty values remove both variables, so Weston sees nothing of the session that the tests
  // themselves run in.
  options.env = {{"XDG_RUNTIME_DIR", dir_.path()},
                 {"HOME", dir_.path()},
                 {"DISPLAY", ""},
                 {"WAYLAND_DISPLAY", ""},
                 {"QUILLMOOR_FAKE_SEAT_SOCKET", dir_.file("seat")}};
  options.stderr_path = dir_.file("compositor.log");
  compositor_ = ChildProcess::start(
      {"weston", "--backend=headless-backend.so", "--use-pixman", "--width=1280", "--height=800",
       "--socket=" + display_, "--debug", "--no-config", "--idle-time=0",
       std::string("--modules=") + QUILLMOOR_FAKE_SEAT},
      options);
  if (!compositor_) return false;
  const bool listening = eventually(
      [&] {
        // Both sockets must be there: the first is for the clients, and seat() connects to the
        // second without trying again.
        return std::filesystem::exists(dir_.file(display_)) &&
               std::filesystem::exists(dir_.file("seat"));
      },
      10s);
  return listening && start_bus();
}

bool Desktop::seat(const std::string& command) {
  if (kind_ != DesktopKind::wayland) {
    fail_test("the fake seat is the Wayland desktop's");
    return false;
  }
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, dir_.file("seat").c_str(), sizeof address.sun_path - 1);
  std::string answer;
  const std::string line = command + "\n";
  // One command per connection. If connecting or sending fails, the answer stays empty and the
  // result is false, just as for an answer other than "ok".
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      ::send(fd, line.data(), line.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(line.size())) {
    char c = 0;
    while (::read(fd, &c, 1) == 1 && c != '\n') answer += c;
  }
  close(fd);
  return answer == "ok";
}

bool Desktop::pointer_to(int x, int y) {
  // For (10, 20) the line sent is "motion 10 20".
  return seat("motion " + std::to_string(x) + " " + std::to_string(y));
}

bool Desktop::button(bool pressed, int code) {
  return seat("button " + std::to_string(code) + (pressed ? " 1" : " 0"));
}

Desktop::~Desktop() {
  // Connections are closed while the X server still runs, because Xlib treats a lost server as
  // fatal and exits the process. For the same reason the server goes last, after its clients.
  if (watch_) XCloseDisplay(watch_);
  if (x_) XCloseDisplay(x_);
  wm_.reset();
  bus_.reset();
  compositor_.reset();
  xvfb_.reset();
}

std::map<std::string, std::string> Desktop::env() const {
  if (kind_ == DesktopKind::wayland) {
    // The empty DISPLAY removes the variable, so a program cannot fall back to an X server of the
    // session the tests run in.
    return {{"WAYLAND_DISPLAY", display_},
            {"DISPLAY", ""},
            {"DBUS_SESSION_BUS_ADDRESS", bus_address_},
            {"GDK_BACKEND", "wayland"},
            {"XDG_RUNTIME_DIR", dir_.path()}};
  }
  return {{"DISPLAY", display_},
          {"DBUS_SESSION_BUS_ADDRESS", bus_address_},
          {"GDK_BACKEND", "x11"},
          {"XDG_RUNTIME_DIR", dir_.path()}};
}

std::string Desktop::compositor_log() const {
  return read_file(dir_.file("compositor.log"));
}

bool Desktop::x11_only(const char* what) {
  // Goes by the open connection, not by the kind of desktop. Callers must return at once on false,
  // since x_ is null then.
  if (x_) return true;
  fail_test(std::string(what) + " asks the X server, and this desktop has none");
  return false;
}

std::optional<Image> Desktop::screenshot() {
  TempDir shot;
  ChildProcess::Options options;
  options.env = env();
  std::string png = shot.file("screen.png");
  if (kind_ == DesktopKind::wayland) {
    // The tool names its picture after the time, in the folder it runs in.
    options.cwd = shot.path();
    if (run_command({"weston-screenshooter"}, options) != 0) return std::nullopt;
    for (const auto& entry : std::filesystem::directory_iterator(shot.path())) {
      // If no picture was written, `png` keeps a path that does not exist, and identify fails on
      // it below.
      if (entry.path().extension() == ".png") png = entry.path().string();
    }
  } else if (run_command({"import", "-window", "root", png}, options) != 0) {
    return std::nullopt;
  }
  const std::string raw = shot.file("screen.rgb");
  const std::string size = shot.file("size");
  ChildProcess::Options to_size;
  to_size.stdout_path = size;
  // The picture is turned into bare 8-bit RGB, which carries no size of its own, so identify
  // supplies width and height separately.
  if (run_command({"identify", "-format", "%w %h", png}, to_size) != 0 ||
      run_command({"convert", png, "-depth", "8", "rgb:" + raw}) != 0) {
    return std::nullopt;
  }
  Image image;
  std::istringstream(read_file(size)) >> image.width >> image.height;
  const std::string bytes = read_file(raw);
  // Guards Image::at, which indexes by width and height: a screen of 1280 by 800 must give exactly
  // 3072000 bytes.
  if (image.width <= 0 ||
      bytes.size() != static_cast<std::size_t>(image.width) * image.height * 3) {
    return std::nullopt;
  }
  image.rgb.assign(bytes.begin(), bytes.end());
  return image;
}

std::vector<::Window> Desktop::managed_windows() {
  if (!x11_only("managed_windows")) return {};
  auto list = cardinals(x_, DefaultRootWindow(x_), "_NET_CLIENT_LIST", XA_WINDOW);
  return {list.begin(), list.end()};
}

std::vector<::Window> Desktop::windows_titled(const std::string& title) {
  if (!x11_only("windows_titled")) return {};
  std::vector<::Window> found;
  Atom net_wm_name = XInternAtom(x_, "_NET_WM_NAME", False);
  Atom utf8 = XInternAtom(x_, "UTF8_STRING", False);
  for (::Window window : managed_windows()) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* raw = nullptr;
    // A window may vanish between the listing and this query; the call then fails and the window
    // is left out. Up to 1024 units of 4 bytes, so 4096 bytes of title, are read.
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
  if (!x11_only("mapped_popups")) return 0;
  ::Window root = 0, parent = 0, *children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(x_, DefaultRootWindow(x_), &root, &parent, &children, &count)) return 0;
  std::unique_ptr<::Window, XFreeDeleter<::Window>> owned(children);
  int popups = 0;
  for (unsigned int i = 0; i < count; ++i) {
    XWindowAttributes attributes;
    // Menus and the like bypass the window manager by override_redirect and so stay direct
    // children of the root window, which is why looking one level deep is enough. Windows one
    // pixel wide or high are not counted.
    if (XGetWindowAttributes(x_, children[i], &attributes) && attributes.override_redirect &&
        attributes.map_state == IsViewable && attributes.width > 1 && attributes.height > 1) {
      ++popups;
    }
  }
  return popups;
}

Rect Desktop::frame_geometry(::Window window) {
  if (!x11_only("frame_geometry")) return {};
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(x_, window, &attributes)) return {};
  int x = 0, y = 0;
  ::Window child = 0;
  // The position in `attributes` is relative to the parent, which may be a frame of the window
  // manager's, so the window's own corner is translated to the root. The rectangle covers the
  // window itself, without that frame.
  XTranslateCoordinates(x_, window, DefaultRootWindow(x_), 0, 0, &x, &y, &child);
  return {x, y, attributes.width, attributes.height};
}

WmState Desktop::wm_state(::Window window) {
  if (!x11_only("wm_state")) return WmState::none;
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
  // A window that has set no such hints gives a null pointer and counts as not urgent.
  std::unique_ptr<XWMHints, XFreeDeleter<XWMHints>> hints(XGetWMHints(x_, window));
  return hints && (hints->flags & XUrgencyHint);
}

SizeHints Desktop::size_hints(::Window window) {
  if (!x11_only("size_hints")) return {};
  XSizeHints hints{};
  long supplied = 0;
  SizeHints result;
  if (!XGetWMNormalHints(x_, window, &hints, &supplied)) return result;
  // Only limits whose flag is set are copied, because the other fields of `hints` mean nothing;
  // those sides keep the defaults of SizeHints.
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
  if (!x11_only("decorated")) return std::nullopt;
  Atom motif = XInternAtom(x_, "_MOTIF_WM_HINTS", False);
  auto values = cardinals(x_, window, "_MOTIF_WM_HINTS", motif);
  constexpr unsigned long kDecorationsFlag = 1UL << 1;
  // The first value holds the flags and the third the decorations. So {2, 0, 0} gives false and
  // {2, 0, 1} gives true, while {1, 0, 0} says nothing about decorations and gives no value.
  if (values.size() < 3 || !(values[0] & kDecorationsFlag)) return std::nullopt;
  return values[2] != 0;
}

std::optional<std::pair<std::string, std::string>> Desktop::wm_class(::Window window) {
  if (!x11_only("wm_class")) return std::nullopt;
  XClassHint hint{};
  if (!XGetClassHint(x_, window, &hint)) return std::nullopt;
  // Copied into strings first, because the two names belong to Xlib and are freed just below.
  std::pair<std::string, std::string> names{hint.res_name ? hint.res_name : "",
                                            hint.res_class ? hint.res_class : ""};
  XFree(hint.res_name);
  XFree(hint.res_class);
  return names;
}

std::vector<unsigned long> Desktop::icon(::Window window) {
  if (!x11_only("icon")) return {};
  auto values = cardinals(x_, window, "_NET_WM_ICON", XA_CARDINAL);
  if (values.size() < 2) return {};
  // The property may hold several icons in a row, each as width, height and pixels. Only the first
  // is kept, with its two leading numbers: 48 by 48 makes 2 + 2304 = 2306 values. One that is cut
  // short gives an empty result.
  const std::size_t size = 2 + values[0] * values[1];
  if (values.size() < size) return {};
  values.resize(size);
  return values;
}

Rgb Desktop::pixel(int x, int y) {
  if (!x11_only("pixel")) return {-1, -1, -1};
  // Waits until the server has handled what was sent before, so the pixel reflects it.
  XSync(x_, False);
  XImage* image = XGetImage(x_, DefaultRootWindow(x_), x, y, 1, 1, AllPlanes, ZPixmap);
  if (!image) return {-1, -1, -1};
  unsigned long value = XGetPixel(image, 0, 0);
  XDestroyImage(image);
  // Takes red from bits 16 to 23, green from 8 to 15 and blue from 0 to 7: 0x336699 becomes {51,
  // 102, 153}.
  return {static_cast<int>((value >> 16) & 0xFF), static_cast<int>((value >> 8) & 0xFF),
          static_cast<int>(value & 0xFF)};
}

void Desktop::save_screenshot(const std::string& path) {
  if (!x11_only("save_screenshot")) return;
  ChildProcess::Options options;
  options.env = env();
  run_command({"import", "-window", "root", path}, options);
}

void Desktop::close_via_window_manager(::Window window) {
  if (!x11_only("close_via_window_manager")) return;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(x_, "_NET_CLOSE_WINDOW", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = CurrentTime;
  event.xclient.data.l[1] = 2;  // a pager or taskbar asks, like a user would
  // Sent to the root window with the substructure masks, which is how the window manager receives
  // it; the window concerned is named inside the event. The manager then does the closing, as it
  // would for a taskbar.
  XSendEvent(x_, DefaultRootWindow(x_), False, SubstructureRedirectMask | SubstructureNotifyMask,
             &event);
  // Xlib only queues the event, and without the flush it could stay in the buffer until some later
  // call.
  XFlush(x_);
}

int Desktop::xdotool(const std::vector<std::string>& args) {
  if (!x11_only("xdotool")) return -1;
  std::vector<std::string> argv{"xdotool"};
  argv.insert(argv.end(), args.begin(), args.end());
  ChildProcess::Options options;
  options.env = env();
  return run_command(argv, options);
}

// A client asks by a message to the root window, sent to every client that selected substructure
// events there, the window manager and this connection alike.
void Desktop::watch_requests() {
  // A second call changes nothing, so the requests already recorded are kept.
  if (!x11_only("watch_requests") || watch_) return;
  watch_ = XOpenDisplay(display_.c_str());
  if (!watch_) return;
  XSelectInput(watch_, DefaultRootWindow(watch_), SubstructureNotifyMask);
  // Makes sure that the selection is in force on return; messages sent before it are not seen.
  XSync(watch_, False);
}

void Desktop::hear_requests() {
  if (!watch_) return;
  // The round trip brings in every event the server had sent by then, so the loop can empty the
  // queue without blocking.
  XSync(watch_, False);
  while (XPending(watch_)) {
    XEvent event;
    XNextEvent(watch_, &event);
    if (event.type == ClientMessage) {
      // The third data value is stored whatever the type, though only move_requests() looks at it.
      requests_.push_back(
          {event.xclient.window, event.xclient.message_type, event.xclient.data.l[2]});
    }
  }
}

int Desktop::requests(::Window window, const std::string& type) {
  if (!watch_) return 0;
  hear_requests();
  const Atom atom = XInternAtom(watch_, type.c_str(), False);
  // Counts since watch_requests() was called, as nothing is ever removed; a test that wants the
  // new ones must compare with an earlier count.
  return static_cast<int>(std::ranges::count_if(
      requests_, [&](const Request& r) { return r.window == window && r.type == atom; }));
}

int Desktop::move_requests(::Window window) {
  if (!watch_) return 0;
  constexpr long kMove = 8;  // _NET_WM_MOVERESIZE_MOVE
  hear_requests();
  const Atom moveresize = XInternAtom(watch_, "_NET_WM_MOVERESIZE", False);
  // The same message also starts resizing, so the type alone is not enough: the stored action must
  // be 8 as well.
  return static_cast<int>(std::ranges::count_if(requests_, [&](const Request& r) {
    return r.window == window && r.type == moveresize && r.action == kMove;
  }));
}

}  // namespace quillmoor::test
