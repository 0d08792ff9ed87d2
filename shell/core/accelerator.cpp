/*
 * Splits an accelerator at its plus signs and looks the parts up without regard to case. Every
 * part but the last must be in the modifier table, and the last must be a key that key_name knows
 * or the plus sign itself. One bad part refuses the whole text, with an error that quotes it.
 */
#include "accelerator.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>

#include "ascii.h"

namespace shell {

namespace {

struct Name {
  std::string_view written;  // lower case
  std::string_view named;
};

constexpr std::array kModifiers = {
    Name{"ctrl", "Control"},      Name{"control", "Control"},
    Name{"cmdorctrl", "Control"}, Name{"commandorcontrol", "Control"},
    Name{"cmd", "Super"},         Name{"command", "Super"},
    Name{"super", "Super"},       Name{"meta", "Super"},
    Name{"shift", "Shift"},       Name{"alt", "Alt"},
    Name{"option", "Alt"},        Name{"altgr", "ISO_Level3_Shift"},
};

constexpr std::array kKeys = {
    Name{"space", "space"},    Name{"enter", "Return"},        Name{"return", "Return"},
    Name{"tab", "Tab"},        Name{"esc", "Escape"},          Name{"escape", "Escape"},
    Name{"delete", "Delete"},  Name{"backspace", "BackSpace"}, Name{"insert", "Insert"},
    Name{"up", "Up"},          Name{"down", "Down"},           Name{"left", "Left"},
    Name{"right", "Right"},    Name{"home", "Home"},           Name{"end", "End"},
    Name{"pageup", "Page_Up"}, Name{"pagedown", "Page_Down"},  Name{"plus", "plus"},
    Name{"minus", "minus"},
};

// A single letter comes back in lower case, so "Q" gives "q".
std::optional<std::string> key_name(std::string_view written) {
  const std::string key = ascii_lower(written);
  if (key.size() == 1 && std::isalnum(static_cast<unsigned char>(key[0]))) return key;
  for (const Name& name : kKeys) {
    if (name.written == key) return std::string(name.named);
  }
  // F1 to F24
  if (key.size() >= 2 && key.size() <= 3 && key[0] == 'f' &&
      std::all_of(key.begin() + 1, key.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    // At most two digits get here, so stoi cannot overflow. "f05" gives "F5", while "f0" and "f25"
    // give nothing.
    const int number = std::stoi(key.substr(1));
    if (number >= 1 && number <= 24) return "F" + std::to_string(number);
  }
  return std::nullopt;
}

}  // namespace

Expected<Accelerator> parse_accelerator(std::string_view text) {
  const Error invalid{"invalid accelerator `" + std::string(text) + "`"};
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  // "Ctrl++" names the plus key: a "+" right after a separator is the key itself.
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+' && i > start) {
      parts.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  if (start < text.size()) parts.push_back(text.substr(start));
  // Refuses empty text and a trailing separator: "Ctrl+" leaves start at 5, the size of the text.
  // "Ctrl++" passes, as its second plus remains as the last part.
  if (parts.empty() || start >= text.size()) return invalid;
  Accelerator accelerator;
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    const std::string written = ascii_lower(parts[i]);
    auto modifier = std::ranges::find(kModifiers, written, &Name::written);
    if (modifier == kModifiers.end()) return invalid;
    const std::string named(modifier->named);
    // Compared by resolved name, so "Ctrl+Control+A" is refused for holding Control twice.
    if (std::ranges::find(accelerator.modifiers, named) != accelerator.modifiers.end()) {
      return invalid;
    }
    accelerator.modifiers.push_back(named);
  }
  // The key table knows only the word "plus", so the sign is translated here.
  auto key = parts.back() == "+" ? std::optional<std::string>("plus") : key_name(parts.back());
  if (!key) return invalid;
  accelerator.key = std::move(*key);
  return accelerator;
}

}  // namespace shell
