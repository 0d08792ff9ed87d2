/*
 * Turns what a page sends into a PageCall, and prepares the script and random names that the page
 * side works with.
 */
#include "page_call.h"

#include <array>
#include <cstdint>

#include "shell/rules/page_call_limit.h"

namespace shell::scripts {
extern const std::string_view page_api;
}

namespace shell {

namespace {

void replace_all(std::string& text, std::string_view from, std::string_view to) {
  // The search resumes after the inserted text, so a replacement that contains the placeholder
  // cannot loop for ever.
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

}  // namespace

std::optional<PageCall> parse_page_call(std::string_view name,
                                        const std::variant<std::string, Bytes>& args) {
  if (const auto* bytes = std::get_if<Bytes>(&args)) {
    // Bytes are passed on unparsed. The name counts towards the limit as well as the arguments.
    if (name.size() + bytes->size() > kPageCallLimit) return std::nullopt;
    return PageCall{std::string(name), *bytes};
  }
  const auto& text = std::get<std::string>(args);
  if (name.size() + text.size() > kPageCallLimit) return std::nullopt;
  Json parsed = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (parsed.is_discarded()) return std::nullopt;
  return PageCall{std::string(name), std::move(parsed)};
}

std::string page_api_script(std::string_view global_name, std::string_view callbacks_name) {
  std::string script(scripts::page_api);
  // The values are ours (identifier characters and hex); JSON quoting keeps them inert anyway.
  replace_all(script, "\"@GLOBAL@\"", Json(global_name).dump());
  // The placeholder is matched together with its quotes, because dump() writes quotes of its own.
  replace_all(script, "\"@CALLBACKS@\"", Json(callbacks_name).dump());
  return script;
}

std::string random_key(Platform& platform) {
  std::array<std::uint8_t, 16> raw{};
  platform.random_bytes(raw);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string key;
  for (auto byte : raw) {
    // High half first and always two digits, so 0x0a gives "0a" and the key has 32 characters
    // whatever the bytes.
    key += kHex[byte >> 4];
    key += kHex[byte & 0xF];
  }
  return key;
}

}  // namespace shell
