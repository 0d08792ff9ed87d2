/*
 * Reads a command's named arguments out of a JSON object, checking type and range before a value
 * is handed on. The constructors keep a pointer to that object, the typed getters look their name
 * up through find, and a refusal comes back as an Error whose text invalid builds. A string of
 * digits is refused where a number is asked for.
 */
#include "shell/call_args.h"

#include <cmath>
#include <limits>

namespace shell {

// Only the address of the JSON is kept, so args must outlive this object. Raw bytes, or JSON that
// is not an object, leave nothing to search, and a getter then reports its argument as missing.
CallArgs::CallArgs(const Payload& args, std::string_view command)
    : bytes_payload_(std::holds_alternative<Bytes>(args)), command_(command) {
  const Json* json = std::get_if<Json>(&args);
  if (json && json->is_object()) object_ = json;
}

CallArgs::CallArgs(const Json& args, std::string_view command) : command_(command) {
  if (args.is_object()) object_ = &args;
}

// An explicit null counts as absent here; present is what tells the two apart.
const Json* CallArgs::find(std::string_view name) const {
  if (!object_) return nullptr;
  auto it = object_->find(name);
  if (it == object_->end() || it->is_null()) return nullptr;
  return &*it;
}

bool CallArgs::present(std::string_view name) const {
  return object_ && object_->contains(name);
}

Error CallArgs::invalid(std::string_view name, std::string_view reason) const {
  std::string text = "invalid args `";
  text.append(name).append("` for command `").append(command_).append("`");
  if (!reason.empty()) text.append(": ").append(reason);
  return Error{std::move(text)};
}

Expected<std::string> CallArgs::string(std::string_view name) const {
  const Json* value = find(name);
  if (!value) return invalid(name, "missing");
  if (!value->is_string()) return invalid(name, "expected a string");
  return value->get<std::string>();
}

Expected<std::optional<std::string>> CallArgs::optional_string(std::string_view name) const {
  // Absent or null is a success without a value, while a value of the wrong type is still an
  // error.
  if (!find(name)) return std::optional<std::string>();
  auto text = string(name);
  if (!text) return text.error();
  return std::optional<std::string>(std::move(text).value());
}

Expected<std::int64_t> CallArgs::integer(std::string_view name, std::int64_t min,
                                         std::int64_t max) const {
  const Json* value = find(name);
  if (!value) return invalid(name, "missing");
  std::int64_t n = 0;
  // is_number_integer is true for unsigned values as well, so they have to be taken first.
  if (value->is_number_unsigned()) {
    const auto u = value->get<std::uint64_t>();
    // Compared while still unsigned: 2^64 - 1 would turn into -1 in the cast below.
    if (u > static_cast<std::uint64_t>(max)) return invalid(name, "out of range");
    n = static_cast<std::int64_t>(u);
  } else if (value->is_number_integer()) {
    n = value->get<std::int64_t>();
  } else if (value->is_number_float()) {
    // Pages send every number as a double; a whole one within range counts as an integer.
    const double d = value->get<double>();
    // With a range of 1 to 10, 3.0 passes, while 3.5, 11.0 and NaN are refused.
    if (!std::isfinite(d) || d != std::trunc(d) || d < static_cast<double>(min) ||
        d > static_cast<double>(max)) {
      return invalid(name, "expected an integer in range");
    }
    n = static_cast<std::int64_t>(d);
  } else {
    return invalid(name, "expected an integer");
  }
  // The unsigned branch has not looked at min: a 0 given for a rid, whose min is 1, is refused
  // here.
  if (n < min || n > max) return invalid(name, "out of range");
  return n;
}

Expected<Rid> CallArgs::rid(std::string_view name) const {
  // The upper bound is Rid's own maximum, so the narrowing cast below loses nothing.
  auto n = integer(name, 1, std::numeric_limits<Rid>::max());
  if (!n) return n.error();
  return static_cast<Rid>(n.value());
}

Expected<double> CallArgs::number(std::string_view name) const {
  const Json* value = find(name);
  if (!value) return invalid(name, "missing");
  if (!value->is_number()) return invalid(name, "expected a number");
  const double d = value->get<double>();
  if (!std::isfinite(d)) return invalid(name, "expected a finite number");
  return d;
}

Expected<bool> CallArgs::boolean(std::string_view name) const {
  const Json* value = find(name);
  if (!value) return invalid(name, "missing");
  if (!value->is_boolean()) return invalid(name, "expected a boolean");
  return value->get<bool>();
}

Expected<std::vector<std::string>> CallArgs::strings(std::string_view name) const {
  const Json* value = find(name);
  if (!value) return invalid(name, "missing");
  if (!value->is_array()) return invalid(name, "expected an array of strings");
  std::vector<std::string> out;
  out.reserve(value->size());
  for (const Json& item : *value) {
    // One wrong item refuses the whole array; an empty array gives an empty list.
    if (!item.is_string()) return invalid(name, "expected an array of strings");
    out.push_back(item.get<std::string>());
  }
  return out;
}

Expected<Bytes> CallArgs::bytes(std::string_view name, std::size_t max_size) const {
  const Json* value = find(name);
  if (!value) return invalid(name, "missing");
  if (!value->is_array()) return invalid(name, "expected an array of bytes");
  // Checked before the reserve, so an oversized array costs no allocation here.
  if (value->size() > max_size) return invalid(name, "too large");
  Bytes out;
  out.reserve(value->size());
  for (const Json& item : *value) {
    if (!item.is_number()) return invalid(name, "expected an array of bytes");
    const double d = item.get<double>();
    // The range is negated so that NaN, which fails both comparisons, is refused too; 255 passes,
    // 256 and 1.5 do not.
    if (!(d >= 0 && d <= 255) || d != std::trunc(d)) {
      return invalid(name, "expected an array of bytes");
    }
    out.push_back(static_cast<std::uint8_t>(d));
  }
  return out;
}

}  // namespace shell
