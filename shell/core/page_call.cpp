#include "page_call.h"

#include <array>
#include <cstdint>

#include "shell/random_bytes.h"

namespace shell::scripts {
extern const std::string_view page_api;
}

namespace shell {

namespace {

// Compares without stopping at the first difference, so timing tells a guesser nothing.
bool same_key(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

void replace_all(std::string& text, std::string_view from, std::string_view to) {
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

}  // namespace

std::optional<PageCall> parse_page_call(std::string_view message, std::string_view key) {
  Json parsed = Json::parse(message, nullptr, /*allow_exceptions=*/false);
  if (!parsed.is_object()) return std::nullopt;
  auto key_it = parsed.find("key");
  auto name_it = parsed.find("name");
  if (key_it == parsed.end() || !key_it->is_string() || name_it == parsed.end() ||
      !name_it->is_string()) {
    return std::nullopt;
  }
  if (key.empty() || !same_key(key_it->get_ref<const std::string&>(), key)) return std::nullopt;

  PageCall call{name_it->get<std::string>(), Json(nullptr)};
  if (auto bytes = parsed.find("bytes"); bytes != parsed.end() && bytes->is_array()) {
    Bytes body;
    body.reserve(bytes->size());
    for (const auto& b : *bytes) {
      if (!b.is_number_unsigned() || b.get<std::uint64_t>() > 255) return std::nullopt;
      body.push_back(static_cast<std::uint8_t>(b.get<unsigned>()));
    }
    call.args = std::move(body);
  } else if (auto args = parsed.find("args"); args != parsed.end()) {
    call.args = std::move(*args);
  }
  return call;
}

std::string reply_envelope(bool ok, std::string_view value_json) {
  std::string text = ok ? R"({"ok":true,"value":)" : R"({"ok":false,"value":)";
  text += value_json;
  text += '}';
  return text;
}

std::string page_api_script(std::string_view global_name, std::string_view channel,
                            std::string_view key, std::string_view callbacks_name) {
  std::string script(scripts::page_api);
  // The values are ours (identifier characters and hex); JSON quoting keeps them inert anyway.
  replace_all(script, "\"@GLOBAL@\"", Json(global_name).dump());
  replace_all(script, "\"@CHANNEL@\"", Json(channel).dump());
  replace_all(script, "\"@KEY@\"", Json(key).dump());
  replace_all(script, "\"@CALLBACKS@\"", Json(callbacks_name).dump());
  return script;
}

std::string random_key() {
  std::array<std::uint8_t, 16> raw{};
  random_bytes(raw);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string key;
  for (auto byte : raw) {
    key += kHex[byte >> 4];
    key += kHex[byte & 0xF];
  }
  return key;
}

}  // namespace shell
