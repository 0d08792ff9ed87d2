// How the application's pages fail, as the `fault` command sets it: an error status with its
// page, the connection closed half way through the page, redirects that go round, or a refusal
// to be framed.
#pragma once

#include <libsoup/soup.h>

#include <optional>
#include <string>
#include <string_view>

namespace sample_app {

class Faults {
 public:
  // Takes a `fault` command's arguments; the error event's text when they name no fault.
  std::optional<std::string> set(std::string_view args);
  const std::string& name() const { return fault_; }

  // Whether the fault answered the page request; a refusal to be framed only adds its headers.
  bool answer(SoupServerMessage* msg) const;

 private:
  std::string fault_ = "none";
  int status_ = 0;
};

}  // namespace sample_app
