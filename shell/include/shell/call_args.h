#pragma once
// Reading the named arguments of one page call. Every failure is the text that the page gets, in
// one form: "invalid args `<name>` for command `<command>`", and a reason where it helps.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/expected.h"
#include "shell/invocation.h"
#include "shell/resources.h"

namespace shell {

class CallArgs {
 public:
  CallArgs(const Payload& args, std::string_view command);
  // An object inside the arguments (a command's options); it must outlive this.
  CallArgs(const Json& args, std::string_view command);
  CallArgs(Json&&, std::string_view) = delete;

  // The argument's value, or nothing when it is absent, null, or the arguments are no object.
  const Json* find(std::string_view name) const;
  // Whether the arguments name `name` at all, null included.
  bool present(std::string_view name) const;
  // The page sent a buffer's bytes, not named arguments.
  bool bytes_payload() const { return bytes_payload_; }

  Expected<std::string> string(std::string_view name) const;
  Expected<std::optional<std::string>> optional_string(std::string_view name) const;
  // An integer in [min, max]; a fraction, a string or anything else is refused.
  Expected<std::int64_t> integer(std::string_view name, std::int64_t min, std::int64_t max) const;
  Expected<double> number(std::string_view name) const;  // finite
  Expected<bool> boolean(std::string_view name) const;
  Expected<std::vector<std::string>> strings(std::string_view name) const;
  // An array of byte values (0..255) of at most `max_size` entries.
  Expected<Bytes> bytes(std::string_view name, std::size_t max_size) const;

  // A resource's number, as a resource table hands them out.
  Expected<Rid> rid(std::string_view name = "rid") const;

  Error invalid(std::string_view name, std::string_view reason = {}) const;

 private:
  const Json* object_ = nullptr;
  bool bytes_payload_ = false;
  std::string command_;
};

}  // namespace shell
