// A message on the page API's channel, as any frame may post it: parsed with this run's key, and
// its arguments sent back the way an answer is, which must never fail. The input is the message;
// the seeds carry kKey so that the fuzzer reaches past the key check.
#include <string>

#include "fuzz_input.h"
#include "page_call.h"
#include "shell/invocation.h"

namespace {

constexpr std::string_view kKey = "0123456789abcdef0123456789abcdef";

// The envelope the page receives for `value`: always JSON holding "ok" and "value".
void answer_round_trip(const shell::Json& value) {
  std::string sent;
  {
    shell::Reply reply([&](bool ok, std::string json) { sent = shell::reply_envelope(ok, json); });
    reply.resolve(value);
  }
  const auto envelope = shell::Json::parse(sent, nullptr, /*allow_exceptions=*/false);
  shell::fuzz::require(envelope.is_object() && envelope.contains("ok") &&
                       envelope.contains("value"));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view message = shell::fuzz::as_text(data, size);
  if (auto call = shell::parse_page_call(message, kKey)) {
    if (const auto* args = std::get_if<shell::Json>(&call->args)) answer_round_trip(*args);
    answer_round_trip(call->name);
    // Without the key, or with another, nothing passes.
    shell::fuzz::require(!shell::parse_page_call(message, ""));
    shell::fuzz::require(!shell::parse_page_call(message, "fedcba9876543210fedcba9876543210"));
  }
  // Bytes from outside that were never JSON, such as a file name on disk, answered as text.
  answer_round_trip(std::string(message));
  return 0;
}
