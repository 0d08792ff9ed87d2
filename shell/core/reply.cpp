#include "shell/invocation.h"

#include "shell/guarded.h"

namespace shell {

Reply& Reply::operator=(Reply&& other) noexcept {
  if (this != &other) {
    if (sink_) send(false, kCallDropped);
    sink_ = std::exchange(other.sink_, nullptr);
  }
  return *this;
}

Reply::~Reply() {
  if (sink_) send(false, kCallDropped);
}

void Reply::send(bool ok, const Json& value) noexcept {
  if (!sink_) return;
  auto sink = std::exchange(sink_, nullptr);
  // An answer may carry text from outside, such as a file name that is not UTF-8: such bytes
  // become U+FFFD rather than an error, so encoding cannot fail and the page always hears back.
  guarded("cannot answer a page call",
          [&] { sink(ok, value.dump(-1, ' ', false, Json::error_handler_t::replace)); });
}

std::string command_not_found(std::string_view name) {
  return "Command " + std::string(name) + " not found";
}

std::string command_not_allowed(std::string_view name) {
  return "Command " + std::string(name) + " not allowed by ACL";
}

}  // namespace shell
