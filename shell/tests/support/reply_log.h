#pragma once
// Invocations built by hand, with a reply that notes every answer it sends.

#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "shell/invocation.h"
#include "shell/seam/window.h"

namespace shell::testing {

struct Answer {
  bool ok = false;
  std::string json;
  friend bool operator==(const Answer&, const Answer&) = default;
};

inline std::ostream& operator<<(std::ostream& out, const Answer& a) {
  return out << (a.ok ? "ok " : "error ") << a.json;
}

// Shared with the reply's sink, so an answer that comes late (after the test that made the
// call) still has somewhere to go.
struct ReplyLog {
  std::vector<Answer> answers;
};

inline shell::Reply recording_reply(const std::shared_ptr<ReplyLog>& log) {
  return shell::Reply([log](bool ok, std::string json) {
    log->answers.push_back(Answer{ok, std::move(json)});
  });
}

inline shell::Invocation invocation(std::string name, shell::Payload args,
                                    const std::shared_ptr<ReplyLog>& log,
                                    shell::Window window = {}) {
  return shell::Invocation{std::move(name),
                           std::move(args),
                           std::move(window),
                           "https://app.norvane.example",
                           "https://app.norvane.example/",
                           nullptr,
                           recording_reply(log)};
}

inline Answer resolved(const shell::Json& value) {
  return Answer{true, value.dump()};
}
inline Answer rejected(const shell::Json& value) {
  return Answer{false, value.dump()};
}

}  // namespace shell::testing
