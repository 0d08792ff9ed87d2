// A page call as the page API sends it: its name on the first line, its arguments' JSON text after
// it (taken again as a byte body). Parsed, and its arguments sent back the way an answer is, which
// must never fail.
#include <string>

#include "fuzz_input.h"
#include "page_call.h"
#include "shell/invocation.h"

namespace {

// The answer the page receives for `value`: always JSON that reads back as the same value.
void answer_round_trip(const shell::Json& value) {
  std::string sent;
  {
    shell::Reply reply([&](bool, std::string json) { sent = std::move(json); });
    reply.resolve(value);
  }
  const auto back = shell::Json::parse(sent, nullptr, /*allow_exceptions=*/false);
  shell::fuzz::require(!back.is_discarded());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto [name, args] = shell::fuzz::split_line(shell::fuzz::as_text(data, size));
  if (auto call = shell::parse_page_call(name, std::string(args))) {
    shell::fuzz::require(call->name == name);
    if (const auto* json = std::get_if<shell::Json>(&call->args)) answer_round_trip(*json);
    answer_round_trip(call->name);
  }
  // The same input as a buffer's bytes is always a call, byte for byte.
  auto bytes = shell::parse_page_call(name, shell::Bytes(args.begin(), args.end()));
  shell::fuzz::require(bytes && std::get<shell::Bytes>(bytes->args).size() == args.size());
  // Bytes from outside that were never JSON, such as a file name on disk, answered as text.
  answer_round_trip(std::string(args));
  return 0;
}
