// A seat for Weston's headless backend, which has none: a pointer and a keyboard that a test moves
// and presses through a Unix socket (named by QUILLMOOR_FAKE_SEAT_SOCKET), one command a line,
// each answered "ok" once the compositor has handled it:
//   motion <x> <y>           the pointer to (x, y) on the output
//   button <code> <1|0>      a press or release of a Linux button code (272 is the left button)
// Loaded into the compositor with --modules=<path of this module>.

#include <libweston/libweston.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <sstream>
#include <string>

// Weston exports these to its backends without declaring them in its public headers.
extern "C" {
void weston_seat_init(struct weston_seat* seat, struct weston_compositor* compositor,
                      const char* name);
void weston_seat_init_pointer(struct weston_seat* seat);
int weston_seat_init_keyboard(struct weston_seat* seat, struct xkb_keymap* keymap);
void notify_motion_absolute(struct weston_seat* seat, const struct timespec* time, double x,
                            double y);
void notify_button(struct weston_seat* seat, const struct timespec* time, int32_t button,
                   enum wl_pointer_button_state state);
void notify_pointer_frame(struct weston_seat* seat);
WL_EXPORT int wet_module_init(struct weston_compositor* compositor, int* argc, char* argv[]);
}

namespace {

struct Connection {
  int fd = -1;
  wl_event_source* source = nullptr;
  std::string pending;
};

struct FakeSeat {
  weston_compositor* compositor = nullptr;
  weston_seat seat{};
  int listener = -1;
  std::map<int, std::unique_ptr<Connection>> connections;
};

bool run(FakeSeat& fake, const std::string& line) {
  std::istringstream words(line);
  std::string verb;
  words >> verb;
  timespec now{};
  weston_compositor_get_time(&now);
  if (verb == "motion") {
    double x = 0, y = 0;
    if (!(words >> x >> y)) return false;
    notify_motion_absolute(&fake.seat, &now, x, y);
    notify_pointer_frame(&fake.seat);
    return true;
  }
  if (verb == "button") {
    int code = 0, pressed = 0;
    if (!(words >> code >> pressed)) return false;
    notify_button(&fake.seat, &now, code,
                  pressed ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
    notify_pointer_frame(&fake.seat);
    return true;
  }
  return false;
}

void close_connection(FakeSeat& fake, int fd) {
  auto found = fake.connections.find(fd);
  if (found == fake.connections.end()) return;
  wl_event_source_remove(found->second->source);
  close(fd);
  fake.connections.erase(found);
}

int on_readable(int fd, uint32_t, void* data) {
  auto& fake = *static_cast<FakeSeat*>(data);
  char buffer[512];
  const ssize_t n = read(fd, buffer, sizeof buffer);
  if (n <= 0) {
    close_connection(fake, fd);
    return 0;
  }
  Connection& connection = *fake.connections.at(fd);
  connection.pending.append(buffer, static_cast<std::size_t>(n));
  for (auto end = connection.pending.find('\n'); end != std::string::npos;
       end = connection.pending.find('\n')) {
    const std::string line = connection.pending.substr(0, end);
    connection.pending.erase(0, end + 1);
    const char* answer = run(fake, line) ? "ok\n" : "error\n";
    if (write(fd, answer, std::strlen(answer)) < 0) {
      close_connection(fake, fd);
      return 0;
    }
  }
  return 0;
}

int on_connection(int fd, uint32_t, void* data) {
  auto& fake = *static_cast<FakeSeat*>(data);
  const int client = accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
  if (client < 0) return 0;
  auto connection = std::make_unique<Connection>();
  connection->fd = client;
  connection->source = wl_event_loop_add_fd(wl_display_get_event_loop(fake.compositor->wl_display),
                                            client, WL_EVENT_READABLE, on_readable, &fake);
  fake.connections[client] = std::move(connection);
  return 0;
}

}  // namespace

WL_EXPORT int wet_module_init(struct weston_compositor* compositor, int*, char*[]) {
  const char* path = std::getenv("QUILLMOOR_FAKE_SEAT_SOCKET");
  if (!path || std::strlen(path) >= sizeof(sockaddr_un::sun_path)) {
    std::fprintf(stderr, "fake seat: QUILLMOOR_FAKE_SEAT_SOCKET names no usable path\n");
    return -1;
  }
  // Lives as long as the compositor's process.
  static std::unique_ptr<FakeSeat> seat;
  seat = std::make_unique<FakeSeat>();
  FakeSeat* fake = seat.get();
  fake->compositor = compositor;
  weston_seat_init(&fake->seat, compositor, "fake");
  weston_seat_init_pointer(&fake->seat);
  if (weston_seat_init_keyboard(&fake->seat, nullptr) < 0) return -1;

  fake->listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path, sizeof address.sun_path - 1);
  unlink(path);
  if (bind(fake->listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(fake->listener, 4) != 0) {
    std::perror("fake seat");
    return -1;
  }
  wl_event_loop_add_fd(wl_display_get_event_loop(compositor->wl_display), fake->listener,
                       WL_EVENT_READABLE, on_connection, fake);
  return 0;
}
