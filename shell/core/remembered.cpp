/*
 * Turns the remembered zoom and per-origin permissions into JSON text and back. parse checks each
 * value's type before reading it and gives up at the first mismatch, so a caller gets a complete
 * object or an Error, not a half-filled one. What text writes carries the format number that parse
 * insists on.
 */
#include "shell/rules/remembered.h"

#include <nlohmann/json.hpp>

namespace shell {

namespace {

// Bumped when the format changes in a way an older build would misread.
constexpr int kFormat = 1;

}  // namespace

Expected<Remembered> Remembered::parse(std::string_view text) {
  Remembered out;
  // Blank text counts as nothing remembered yet, not as an error.
  if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) return out;
  // The false turns exceptions off; bad input comes back as a discarded value, tested next.
  const auto json = nlohmann::json::parse(text, nullptr, false);
  if (json.is_discarded()) return Error{"not JSON"};
  if (!json.is_object()) return Error{"not a JSON object"};
  const auto format = json.find("format");
  // The end test must come first, as the iterator may not be read otherwise. A format of 1.0 is
  // refused too, being no integer.
  if (format == json.end() || !format->is_number_integer() || format->get<int>() != kFormat) {
    return Error{"unknown format"};
  }
  if (const auto zoom = json.find("zoom"); zoom != json.end()) {
    if (!zoom->is_number()) return Error{"zoom is not a number"};
    out.zoom_ = zoom->get<double>();
  }
  if (const auto permissions = json.find("permissions"); permissions != json.end()) {
    if (!permissions->is_object()) return Error{"permissions is not an object"};
    for (const auto& [origin, kinds] : permissions->items()) {
      if (!kinds.is_object()) return Error{"permissions of " + origin + " is not an object"};
      for (const auto& [kind, allowed] : kinds.items()) {
        if (!allowed.is_boolean()) return Error{"permission " + kind + " is not true or false"};
        // An origin whose object is empty never reaches this line, so it leaves no entry.
        out.permissions_[origin][kind] = allowed.get<bool>();
      }
    }
  }
  return out;
}

std::string Remembered::text() const {
  nlohmann::json json = {{"format", kFormat}};
  // An unset zoom is left out, and parse then leaves it unset again.
  if (zoom_) json["zoom"] = *zoom_;
  if (!permissions_.empty()) {
    auto& permissions = json["permissions"] = nlohmann::json::object();
    for (const auto& [origin, kinds] : permissions_) {
      for (const auto& [kind, allowed] : kinds) permissions[origin][kind] = allowed;
    }
  }
  // Origins come from the web view and are UTF-8; replacing keeps a stray byte from throwing.
  return json.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

// Nullopt means no answer is remembered, which callers must keep apart from a remembered false.
std::optional<bool> Remembered::permission(std::string_view origin, std::string_view kind) const {
  const auto kinds = permissions_.find(origin);
  if (kinds == permissions_.end()) return std::nullopt;
  const auto allowed = kinds->second.find(kind);
  if (allowed == kinds->second.end()) return std::nullopt;
  return allowed->second;
}

void Remembered::set_permission(std::string_view origin, std::string_view kind, bool allowed) {
  permissions_[std::string(origin)][std::string(kind)] = allowed;
}

}  // namespace shell
