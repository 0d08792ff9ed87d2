#include "shell/invocation.h"

namespace shell {

Reply& Reply::operator=(Reply&& other) noexcept {
  if (this != &other) {
    if (sink_) send(false, "the call was dropped without an answer");
    sink_ = std::exchange(other.sink_, nullptr);
  }
  return *this;
}

Reply::~Reply() {
  if (sink_) send(false, "the call was dropped without an answer");
}

void Reply::send(bool ok, const Json& value) {
  if (!sink_) return;
  auto sink = std::exchange(sink_, nullptr);
  sink(ok, value.dump());
}

std::string command_not_found(std::string_view name) {
  return "Command " + std::string(name) + " not found";
}

std::string command_not_allowed(std::string_view name) {
  return "Command " + std::string(name) + " not allowed by ACL";
}

}  // namespace shell
