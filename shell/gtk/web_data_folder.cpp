#include "web_data_folder.h"

#include <fcntl.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "gobject_ref.h"

namespace shell::gtk {

namespace {

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

std::string failed(std::string_view what, const std::string& path, int error) {
  return std::string(what) + " " + path + ": " + std::strerror(error);
}

// A page of the size SQLite writes, so that a file system with a few bytes left counts as full.
std::optional<std::string> write_check(const std::string& folder) {
  GCharPtr path(g_build_filename(folder.c_str(), ".write-check", nullptr));
  Fd fd(::open(path.get(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
  if (fd.get() < 0) return failed("cannot write in the web data folder", folder, errno);
  const std::array<char, 4096> page{};
  int error = 0;
  if (::write(fd.get(), page.data(), page.size()) != static_cast<ssize_t>(page.size())) {
    error = errno == 0 ? ENOSPC : errno;  // a short write is a full disk
  } else if (::fsync(fd.get()) != 0) {
    error = errno;
  }
  ::unlink(path.get());
  if (error != 0) return failed("cannot write in the web data folder", folder, error);
  return std::nullopt;
}

// A store that is there must be a SQLite database that we may write; a missing or empty one is
// made afresh.
std::optional<std::string> store_check(const std::string& store) {
  Fd fd(::open(store.c_str(), O_RDWR | O_CLOEXEC));
  if (fd.get() < 0) {
    if (errno == ENOENT) return std::nullopt;
    return failed("cannot use the cookie store", store, errno);
  }
  static constexpr std::string_view kHeader{"SQLite format 3\0", 16};
  std::array<char, kHeader.size()> head{};
  const ssize_t got = ::read(fd.get(), head.data(), head.size());
  if (got == 0) return std::nullopt;
  if (got != static_cast<ssize_t>(head.size()) ||
      std::string_view(head.data(), head.size()) != kHeader) {
    return "the cookie store " + store + " is damaged (not a database)";
  }
  return std::nullopt;
}

}  // namespace

WebDataCheck check_web_data_folder(const std::string& folder, const std::string& cookie_store) {
  if (g_mkdir_with_parents(folder.c_str(), 0700) != 0) {
    return {WebDataUse::in_memory, failed("cannot make the web data folder", folder, errno)};
  }
  if (auto problem = write_check(folder)) return {WebDataUse::in_memory, *problem};
  if (auto problem = store_check(cookie_store)) {
    return {WebDataUse::cookies_in_memory, *problem};
  }
  return {};
}

}  // namespace shell::gtk
