#include "shell/rules/download_name.h"

namespace shell {

namespace {

constexpr std::string_view kFallbackName = "download";

// The length of the UTF-8 sequence that starts at `at`, or 0 when it is not a valid one.
std::size_t utf8_sequence(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  std::size_t length = 0;
  char32_t point = 0;
  if (lead < 0x80) return 1;
  if ((lead & 0xe0) == 0xc0) {
    length = 2;
    point = lead & 0x1f;
  } else if ((lead & 0xf0) == 0xe0) {
    length = 3;
    point = lead & 0x0f;
  } else if ((lead & 0xf8) == 0xf0) {
    length = 4;
    point = lead & 0x07;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xc0) != 0x80) return 0;
    point = (point << 6) | (byte(at + i) & 0x3f);
  }
  // Overlong forms, surrogates and points past Unicode's end are not valid UTF-8.
  static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (point < kSmallest[length] || (point >= 0xd800 && point <= 0xdfff) || point > 0x10ffff) {
    return 0;
  }
  return length;
}

// C1 controls, U+0080 to U+009F (0xc2 0x80 to 0xc2 0x9f), are control characters as much as
// the ASCII ones.
bool is_c1_control(std::string_view text, std::size_t at, std::size_t length) {
  return length == 2 && static_cast<unsigned char>(text[at]) == 0xc2 &&
         static_cast<unsigned char>(text[at + 1]) < 0xa0;
}

// Cuts `text` to at most `bytes` bytes without splitting a UTF-8 sequence.
std::string_view cut_utf8(std::string_view text, std::size_t bytes) {
  if (text.size() <= bytes) return text;
  std::size_t end = bytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xc0) == 0x80) --end;
  return text.substr(0, end);
}

// Where the extension starts ("." included), or npos. A name that is all extension has none.
std::size_t extension_start(std::string_view name) {
  const auto dot = name.rfind('.');
  return dot == 0 ? std::string_view::npos : dot;
}

// A cut may end on a dot or a space: "a." and ".txt" would join into "a..txt", and a space at
// the end of a name is invisible.
std::string_view trim_end(std::string_view text) {
  return text.substr(0, text.find_last_not_of(". ") + 1);
}

// `stem` + `middle` + `extension` within kMaxFileNameBytes: the stem gives way first, then the
// extension, so that a number added to tell names apart is never cut off.
std::string fit(std::string_view stem, std::string_view middle, std::string_view extension) {
  std::size_t room = kMaxFileNameBytes - middle.size();
  if (extension.size() > room / 2 && stem.size() + extension.size() > room) {
    extension = trim_end(cut_utf8(extension, room / 2));
  }
  stem = trim_end(cut_utf8(stem, room - extension.size()));
  std::string out(stem);
  out.append(middle).append(extension);
  return out;
}

}  // namespace

std::string safe_file_name(std::string_view suggested) {
  std::string clean;
  clean.reserve(suggested.size());
  for (std::size_t at = 0; at < suggested.size();) {
    const unsigned char c = static_cast<unsigned char>(suggested[at]);
    const std::size_t length = utf8_sequence(suggested, at);
    if (length == 0 || c < 0x20 || c == 0x7f || c == '/' || c == '\\' ||
        is_c1_control(suggested, at, length)) {
      clean += '_';
      at += length == 0 ? 1 : length;
      continue;
    }
    // A run of dots becomes one, so that no ".." is left anywhere in the name.
    if (c == '.' && !clean.empty() && clean.back() == '.') {
      ++at;
      continue;
    }
    clean.append(suggested.substr(at, length));
    at += length;
  }

  // Leading dots would hide the file; spaces at either end are invisible in a file manager, and
  // trailing dots are dropped by some file systems.
  const auto first = clean.find_first_not_of(". ");
  if (first == std::string::npos) return std::string(kFallbackName);
  const auto last = clean.find_last_not_of(". ");
  std::string_view name = std::string_view(clean).substr(first, last - first + 1);

  if (name.size() <= kMaxFileNameBytes) return std::string(name);
  const auto dot = extension_start(name);
  if (dot == std::string_view::npos)
    return std::string(trim_end(cut_utf8(name, kMaxFileNameBytes)));
  return fit(name.substr(0, dot), "", name.substr(dot));
}

std::string free_file_name(std::string_view name,
                           const std::function<bool(const std::string&)>& taken) {
  std::string candidate(name);
  const auto dot = extension_start(name);
  const std::string_view stem = dot == std::string_view::npos ? name : name.substr(0, dot);
  const std::string_view extension = dot == std::string_view::npos ? "" : name.substr(dot);
  for (unsigned n = 1; taken(candidate); ++n) {
    candidate = fit(stem, " (" + std::to_string(n) + ")", extension);
  }
  return candidate;
}

}  // namespace shell
