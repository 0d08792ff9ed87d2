/*
 * Starts the program under test with its folders, probe socket and logs in a temporary folder,
 * then observes it from outside. Each question is one line of JSON sent over a new connection to
 * the probe's Unix socket, and eval and the other queries build on that one exchange. What was
 * opened or answered is read from log files whose paths the program got through its environment.
 * On Wayland the standard error doubles as a protocol record, read on from where the last call
 * stopped.
 */
#include "app_process.h"

#include <dirent.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>

namespace quillmoor::test {

namespace {

using namespace std::chrono_literals;

// Owns one descriptor, so that request() closes it on every return path. A copy would close the
// same number twice.
class Socket {
 public:
  explicit Socket(int fd) : fd_(fd) {}
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  ~Socket() {
    if (fd_ >= 0) close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

// Launches nothing: child_ stays empty until start() fills it. The desktop is held by reference
// and must outlive this object.
AppProcess::AppProcess(Desktop& desktop, AppOptions options)
    : desktop_(desktop), options_(std::move(options)) {}

namespace {

// The parent of `pid`, from /proc; 0 when it is gone.
pid_t parent_of(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The name in parentheses may itself hold spaces and parentheses, so the last one is sought. In
  // "42 (a) b) S 7" what follows it, past the space, is "S 7": state S, parent 7.
  auto close = text.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream rest(text.substr(close + 2));
  char state = 0;
  pid_t parent = 0;
  rest >> state >> parent;
  return parent;
}

std::string name_of(pid_t pid) {
  std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  std::getline(comm, name);
  return name;
}

// The web processes the program under test started (at any depth: a sandbox may sit between).
std::vector<pid_t> web_processes_of(pid_t program) {
  std::vector<pid_t> found;
  DIR* proc = opendir("/proc");
  if (!proc) return found;
  while (dirent* entry = readdir(proc)) {
    const pid_t pid = std::atoi(entry->d_name);
    // Linux cuts the name in comm to 15 characters, hence the shortened prefix. Entries of /proc
    // that are not numbers become 0 in atoi and are skipped.
    if (pid <= 0 || !name_of(pid).starts_with("WebKitWebProces")) continue;
    // Climbs from the candidate towards init. A process on the way that has gone ends the climb
    // too, since parent_of then gives 0.
    for (pid_t up = parent_of(pid); up > 1; up = parent_of(up)) {
      if (up == program) {
        found.push_back(pid);
        break;
      }
    }
  }
  closedir(proc);
  return found;
}

}  // namespace

bool AppProcess::kill_web_processes() {
  // Noted before the kill, because only the disappearance of these pids is waited for: a
  // replacement the program starts meanwhile does not prolong the wait. With none to kill the
  // result is false.
  auto pids = web_processes_of(pid());
  if (pids.empty()) return false;
  for (pid_t p : pids) ::kill(p, SIGKILL);
  return eventually([&] {
    for (pid_t p : web_processes_of(pid())) {
      if (std::find(pids.begin(), pids.end(), p) != pids.end()) return false;
    }
    return true;
  });
}

std::unique_ptr<AppProcess> AppProcess::start(Desktop& desktop, AppOptions options) {
  auto app = std::make_unique<AppProcess>(desktop, std::move(options));
  // The default is written back into options_, so that data_home() names the folder really used.
  if (app->options_.data_home.empty()) app->options_.data_home = app->dir_.file("data");
  ChildProcess::Options child;
  child.env = desktop.env();
  child.env["XDG_DATA_HOME"] = app->options_.data_home;
  if (app->options_.cache_home.empty()) app->options_.cache_home = app->dir_.file("cache");
  child.env["XDG_CACHE_HOME"] = app->options_.cache_home;
  if (app->options_.config_home.empty()) app->options_.config_home = app->dir_.file("config");
  child.env["XDG_CONFIG_HOME"] = app->options_.config_home;
  child.env["HOME"] = app->dir_.path();
  // request() connects to this same path, and opener_calls() and answers() read the two logs named
  // below.
  child.env["QUILLMOOR_PROBE_SOCKET"] = app->dir_.file("probe");
  child.env["QUILLMOOR_TEST_OPENER_LOG"] = app->dir_.file("opener.log");
  child.env["QUILLMOOR_PROBE_ANSWERS"] = app->dir_.file("answers.log");
  child.env["QUILLMOOR_TEST_OPENER_MODE"] = app->options_.opener_mode;
  // A GTK or GLib critical aborts the program, so the test that caused it fails.
  child.env["G_DEBUG"] = "fatal-criticals";
  // The compositor shows no one else its clients' windows: the program's own record of its
  // protocol traffic does.
  if (desktop.kind() == DesktopKind::wayland) child.env["WAYLAND_DEBUG"] = "client";
  // Applied last, so a test can replace anything set above; an empty value removes the variable
  // from the child's environment.
  for (const auto& [name, value] : app->options_.env) child.env[name] = value;
  child.stderr_path = app->dir_.file("stderr");
  child.stdout_path = app->dir_.file("stdout");
  std::vector<std::string> command{app->options_.binary};
  command.insert(command.end(), app->options_.arguments.begin(), app->options_.arguments.end());
  app->child_ = ChildProcess::start(command, child);
  if (!app->child_) return nullptr;
  return app;
}

std::optional<::Window> AppProcess::wait_for_window(std::chrono::milliseconds timeout) {
  if (desktop_.kind() == DesktopKind::wayland) {
    const bool mapped = eventually(
        [&] {
          const WaylandToplevel* toplevel = wayland().toplevel_titled("Quillmoor");
          return toplevel && toplevel->mapped;
        },
        timeout);
    if (!mapped) return std::nullopt;
    return window_;
  }
  bool found = eventually(
      [&] {
        auto windows = desktop_.windows_titled("Quillmoor");
        // Two windows of that title count as not ready, and so does one that the window manager
        // has not put in the normal state.
        if (windows.size() != 1 || desktop_.wm_state(windows[0]) != WmState::normal) return false;
        window_ = windows[0];
        return true;
      },
      timeout);
  if (!found) return std::nullopt;
  return window_;
}

std::optional<Json> AppProcess::request(const Json& body, std::chrono::milliseconds timeout) {
  Socket socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::string path = dir_.file("probe");
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  bool connected = eventually(
      [&] {
        return ::connect(socket.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
      },
      timeout);
  if (!connected) return std::nullopt;
  // Splits the timeout into seconds and microseconds: 2500 ms becomes 2 s and 500000 us. It bounds
  // each recv on its own and comes after the connecting, so a request may take longer than
  // `timeout` in all.
  timeval limit{static_cast<time_t>(timeout.count() / 1000),
                static_cast<suseconds_t>((timeout.count() % 1000) * 1000)};
  setsockopt(socket.get(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  std::string line = body.dump() + "\n";
  if (::send(socket.get(), line.data(), line.size(), MSG_NOSIGNAL) !=
      static_cast<ssize_t>(line.size())) {
    return std::nullopt;
  }
  std::string answer;
  char buffer[4096];
  for (;;) {
    ssize_t n = ::recv(socket.get(), buffer, sizeof buffer, 0);
    if (n <= 0) break;
    answer.append(buffer, static_cast<std::size_t>(n));
    if (answer.find('\n') != std::string::npos) break;
  }
  // With exceptions off, empty or malformed text gives a discarded value instead of throwing.
  Json parsed = Json::parse(answer, nullptr, false);
  if (parsed.is_discarded()) return std::nullopt;
  return parsed;
}

Json AppProcess::eval(const std::string& body, std::chrono::milliseconds timeout) {
  auto answer = request(Json{{"eval", body}}, timeout);
  return answer ? *answer : Json{{"ok", false}, {"value", "no answer from the probe"}};
}

Json AppProcess::value(const std::string& body) {
  Json answer = eval(body);
  if (!answer.value("ok", false)) return Json{{"probe-error", answer["value"]}};
  return answer["value"];
}

bool AppProcess::page_eventually(const std::string& expression, std::chrono::milliseconds timeout) {
  return eventually(
      [&] {
        Json answer = eval("return Boolean(" + expression + ");", 2s);
        return answer.value("ok", false) && answer["value"] == true;
      },
      timeout);
}

Json AppProcess::command_counts() {
  auto answer = request(Json{{"counts", true}}, 5s);
  return answer ? (*answer)["value"] : Json::object();
}

Json AppProcess::popup_views() {
  auto answer = request(Json{{"popup_views", true}}, 5s);
  return answer ? (*answer)["value"] : Json::object();
}

Json AppProcess::windows() {
  auto answer = request(Json{{"windows", true}}, 5s);
  return answer ? (*answer)["value"] : Json::array();
}

Json AppProcess::dialogs() {
  auto answer = request(Json{{"dialogs", true}}, 5s);
  return answer ? (*answer)["value"] : Json::array();
}

bool AppProcess::answer_dialog(const std::string& button, std::optional<std::string> text) {
  Json asked{{"answer_dialog", button}};
  if (text) asked["text"] = *text;
  auto answer = request(asked, 5s);
  return answer && (*answer)["ok"] == true;
}

bool AppProcess::own_title_bar(const std::string& title) {
  for (const auto& window : windows()) {
    if (window.value("title", "") == title && window.value("decorated", false) &&
        window["header"].contains("site")) {
      return true;
    }
  }
  return false;
}

namespace {
std::vector<std::string> lines_of(const std::string& path) {
  std::vector<std::string> lines;
  std::istringstream text(read_file(path));
  for (std::string line; std::getline(text, line);) {
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}
}  // namespace

std::vector<std::string> AppProcess::opener_calls() const {
  return lines_of(dir_.file("opener.log"));
}

std::vector<std::string> AppProcess::opened_urls() const {
  std::vector<std::string> urls;
  for (const auto& line : opener_calls()) {
    auto from = line.find("\targ=");
    if (from == std::string::npos) {
      // A call without an argument still takes a place, as an empty string, so that positions
      // match those in opener_calls().
      urls.emplace_back();
      continue;
    }
    // Skips the five characters of the marker. In "run\targ=abc\tz" the marker is at 3, the value
    // starts at 8 and the next tab is at 11, so 3 characters are taken. Without a further tab the
    // count is huge and substr stops at the line's end.
    from += 5;
    urls.push_back(line.substr(from, line.find('\t', from) - from));
  }
  return urls;
}

namespace {
constexpr std::string_view kSentinelPrefix = "https://example.org/sentinel-";
}  // namespace

std::optional<std::vector<std::string>> AppProcess::opened_before_sentinel() {
  // The counter makes each sentinel unlike the earlier ones, so an old line in the log cannot be
  // taken for this one.
  const std::string sentinel = std::string(kSentinelPrefix) + std::to_string(++sentinels_);
  // The sentinel is an opening too: after a burst of them it waits for its turn.
  Json opened;
  // Only a refusal that mentions "too many" is tried again. Another failure ends the wait at once
  // and is then caught by the comparison with the plain success answer.
  if (!eventually(
          [&] {
            opened = eval("return await quillmoor.opener.openUrl('" + sentinel + "');");
            return opened.value("ok", false) ||
                   opened.value("value", Json()).dump().find("too many") == std::string::npos;
          },
          std::chrono::seconds(15)) ||
      opened != Json{{"ok", true}, {"value", nullptr}}) {
    return std::nullopt;
  }
  std::vector<std::string> urls;
  if (!eventually(
          [&] {
            urls = opened_urls();
            return std::ranges::find(urls, sentinel) != urls.end();
          },
          std::chrono::seconds(10))) {
    return std::nullopt;
  }
  // Cuts from the sentinel to the end of the list, so whatever was logged after it is dropped as
  // well. The next line removes the earlier sentinels that stand before it.
  urls.erase(std::ranges::find(urls, sentinel), urls.end());
  std::erase_if(urls, [](const std::string& url) { return url.starts_with(kSentinelPrefix); });
  return urls;
}

bool AppProcess::opened_eventually(std::size_t count, std::chrono::milliseconds timeout) {
  return eventually(
      [&] {
        // Calls without a URL count too, since their empty string does not start with the sentinel
        // prefix.
        return static_cast<std::size_t>(std::ranges::count_if(opened_urls(), [](const auto& url) {
                 return !url.starts_with(kSentinelPrefix);
               })) >= count;
      },
      timeout);
}

std::vector<std::string> AppProcess::answers() const {
  return lines_of(dir_.file("answers.log"));
}

std::optional<ExitStatus> AppProcess::wait_exit(std::chrono::milliseconds timeout) {
  return child_ ? child_->wait(timeout) : std::nullopt;
}

std::string AppProcess::standard_error() const {
  const std::string text = read_file(dir_.file("stderr"));
  return desktop_.kind() == DesktopKind::wayland ? without_wayland_lines(text) : text;
}

const WaylandSession& AppProcess::wayland() {
  std::ifstream in(dir_.file("stderr"), std::ios::binary);
  in.seekg(static_cast<std::streamoff>(wayland_read_));
  // Whole lines only: the program may be writing the next one.
  for (std::string line; std::getline(in, line) && !in.eof();) {
    // The added 1 is the newline that getline removed: a line of 40 characters moves the offset by
    // 41. A last line without its newline sets eof, so it is not counted and the next call reads
    // it again.
    wayland_read_ += line.size() + 1;
    if (auto message = parse_wayland_line(line)) wayland_.feed(*message);
  }
  return wayland_;
}

}  // namespace quillmoor::test
