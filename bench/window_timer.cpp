// Starts a program and reports how long it took until a top-level window with an exact name was
// mapped and viewable on the X display, then ends the program and everything in its session.
//
// Usage: bench_window_timer [--timeout SECONDS] NAME PROGRAM [ARGS...]
// Prints the time in milliseconds on standard output; the program's standard output goes to
// /dev/null, its standard error is this one's. Exit status 0 when the window appeared.
//
// Timed here rather than by polling with a helper program: on a loaded machine each helper start
// costs milliseconds and competes with the program being measured.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

extern char** environ;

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

// The program, in a session (and process group) of its own. Ending it ends the whole group, so
// the helper processes it starts go too; it is always reaped.
class Child {
 public:
  static std::optional<Child> spawn(char** argv) {
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) return std::nullopt;
    const std::unique_ptr<posix_spawn_file_actions_t, int (*)(posix_spawn_file_actions_t*)>
        actions_guard(&actions, posix_spawn_file_actions_destroy);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    if (posix_spawnattr_init(&attributes) != 0) return std::nullopt;
    const std::unique_ptr<posix_spawnattr_t, int (*)(posix_spawnattr_t*)> attributes_guard(
        &attributes, posix_spawnattr_destroy);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t pid = -1;
    const int error = posix_spawnp(&pid, argv[0], &actions, &attributes, argv, environ);
    if (error != 0) {
      std::fprintf(stderr, "bench_window_timer: cannot start %s: %s\n", argv[0],
                   std::strerror(error));
      return std::nullopt;
    }
    return Child(pid);
  }

  Child(Child&& other) noexcept : pid_(std::exchange(other.pid_, -1)) {}
  Child& operator=(Child&&) = delete;
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child() { stop(); }

  bool running() {
    if (pid_ < 0) return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      reaped_ = true;
      return false;
    }
    return !reaped_;
  }

  // SIGTERM to the group, SIGKILL to whatever is left of it after a grace period.
  void stop() {
    if (pid_ < 0) return;
    kill(-pid_, SIGTERM);
    const auto deadline = Clock::now() + std::chrono::seconds(2);
    while (Clock::now() < deadline) {
      if (!reaped_) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) reaped_ = true;
      }
      if (reaped_ && kill(-pid_, 0) != 0 && errno == ESRCH) break;
      usleep(5'000);
    }
    kill(-pid_, SIGKILL);
    if (!reaped_) {
      int status = 0;
      while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
      }
    }
    pid_ = -1;
  }

 private:
  explicit Child(pid_t pid) : pid_(pid) {}
  pid_t pid_ = -1;
  bool reaped_ = false;
};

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
  char** program = argv + first + 1;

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
  auto child = Child::spawn(program);
  if (!child) return 1;
  const auto deadline = start + std::chrono::seconds(timeout_seconds);
  pollfd wait_for{ConnectionNumber(display.get()), POLLIN, 0};
  for (;;) {
    if (find_viewable(display.get(), root, name, 2)) break;
    if (!child->running()) {
      std::fprintf(stderr, "bench_window_timer: %s ended before its window appeared\n", program[0]);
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
  return 0;  // `child` ends the program and its group on the way out
}
