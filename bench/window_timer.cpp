// Starts a program and reports how long it took until a top-level window with an exact name was
// mapped and viewable on the X display, then ends the program and everything in its session.
//
// Usage: bench_window_timer [--timeout SECONDS] NAME PROGRAM [ARGS...]
// Prints the time in milliseconds on standard output; the program's standard output goes to
// /dev/null, its standard error is this one's. Exit status 0 when the window appeared. The
// program is started with the tests' own child processes (shell/tests/support), which end with
// this one however it ends.
//
// Timed here rather than by polling with a helper program: on a loaded machine each helper start
// costs milliseconds and competes with the program being measured.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <signal.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "child_process.h"

namespace {

using Clock = std::chrono::steady_clock;

struct DisplayClose {
  void operator()(Display* display) const { XCloseDisplay(display); }
};
using OwnedDisplay = std::unique_ptr<Display, DisplayClose>;

struct XFreeDeleter {
  void operator()(void* data) const { XFree(data); }
};

// Windows come and go while the tree is read; an error about one that has gone is expected.
int ignore_x_error(Display*, XErrorEvent*) {
  return 0;
}

std::optional<std::string> window_name(Display* display, Window window) {
  static const Atom kNetName = XInternAtom(display, "_NET_WM_NAME", False);
  static const Atom kUtf8 = XInternAtom(display, "UTF8_STRING", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, kNetName, 0, 1024, False, kUtf8, &type, &format, &count,
                         &after, &data) == Success &&
      data) {
    std::unique_ptr<unsigned char, XFreeDeleter> owned(data);
    if (type == kUtf8 && format == 8) {
      return std::string(reinterpret_cast<const char*>(owned.get()), count);
    }
  }
  char* name = nullptr;
  if (XFetchName(display, window, &name) && name) {
    std::unique_ptr<char, XFreeDeleter> owned(name);
    return std::string(owned.get());
  }
  return std::nullopt;
}

// Whether a viewable window named `name` is at most `depth` levels below `parent`. A window
// manager puts each client window into a frame of its own, so the client is one level down.
bool find_viewable(Display* display, Window parent, std::string_view name, int depth) {
  Window root_return = 0, parent_return = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display, parent, &root_return, &parent_return, &children, &count)) return false;
  std::unique_ptr<Window, XFreeDeleter> owned(children);
  for (unsigned int i = 0; i < count; ++i) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, children[i], &attributes)) continue;
    if (attributes.map_state != IsViewable) continue;
    if (window_name(display, children[i]) == name) return true;
    if (depth > 1 && find_viewable(display, children[i], name, depth - 1)) return true;
  }
  return false;
}

std::optional<int> parse_seconds(std::string_view text) {
  int value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size() || value <= 0) return std::nullopt;
  return value;
}

}  // namespace

int main(int argc, char** argv) {
  int first = 1;
  int timeout_seconds = 60;
  if (argc > 2 && std::string_view(argv[1]) == "--timeout") {
    auto seconds = parse_seconds(argv[2]);
    timeout_seconds = seconds.value_or(0);
    first = seconds ? 3 : argc;  // a bad value falls through to the usage text
  }
  if (argc - first < 2) {
    std::fprintf(stderr, "usage: bench_window_timer [--timeout SECONDS] NAME PROGRAM [ARGS...]\n");
    return 2;
  }
  const std::string_view name = argv[first];
  const std::vector<std::string> program(argv + first + 1, argv + argc);

  OwnedDisplay display(XOpenDisplay(nullptr));
  if (!display) {
    std::fprintf(stderr, "bench_window_timer: cannot open the display\n");
    return 1;
  }
  XSetErrorHandler(ignore_x_error);
  const Window root = DefaultRootWindow(display.get());
  // Creation, mapping and reparenting of top-level windows wake the wait below at once.
  XSelectInput(display.get(), root, SubstructureNotifyMask);
  XSync(display.get(), False);
  if (find_viewable(display.get(), root, name, 2)) {
    std::fprintf(stderr, "bench_window_timer: a window named \"%.*s\" is already shown\n",
                 static_cast<int>(name.size()), name.data());
    return 1;
  }

  const auto start = Clock::now();
  // In a process group of its own, so that ending it ends the helpers it starts too; the kernel
  // ends it should this program die first.
  shell::testing::ChildProcess::Options options;
  options.stderr_path.clear();
  auto child = shell::testing::ChildProcess::start(program, options);
  if (!child) {
    std::fprintf(stderr, "bench_window_timer: cannot start %s\n", program[0].c_str());
    return 1;
  }
  const auto deadline = start + std::chrono::seconds(timeout_seconds);
  pollfd wait_for{ConnectionNumber(display.get()), POLLIN, 0};
  for (;;) {
    if (find_viewable(display.get(), root, name, 2)) break;
    if (!child->running()) {
      std::fprintf(stderr, "bench_window_timer: %s ended before its window appeared\n",
                   program[0].c_str());
      return 1;
    }
    if (Clock::now() >= deadline) {
      std::fprintf(stderr, "bench_window_timer: no window \"%.*s\" after %d s\n",
                   static_cast<int>(name.size()), name.data(), timeout_seconds);
      return 1;
    }
    // Woken by the next change of the window tree, or after 5 ms in case the change that
    // matters (a window's name) is not one the root window is told about.
    XFlush(display.get());
    if (XPending(display.get()) == 0) poll(&wait_for, 1, 5);
    while (XPending(display.get()) > 0) {
      XEvent event;
      XNextEvent(display.get(), &event);
    }
  }
  const auto elapsed = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  std::printf("%.1f\n", elapsed);
  std::fflush(stdout);
  // The whole group is asked to end, the helpers too, so that none lingers into the next run;
  // `child` kills what is left of it after the grace period on the way out.
  kill(-child->pid(), SIGTERM);
  child->wait(std::chrono::seconds(2));
  return 0;
}
