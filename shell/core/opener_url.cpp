#include "shell/opener_url.h"

#include <optional>

#include "idn_host.h"
#include "shell/url_scheme.h"
#include "url.h"

namespace shell {

namespace {

// The code point that starts at `at` in UTF-8 text, moving `at` past it; nothing for a byte
// sequence that is not UTF-8 (overlong forms and surrogates included).
std::optional<char32_t> next_code_point(std::string_view text, std::size_t& at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) {
    ++at;
    return lead;
  }
  std::size_t length;
  char32_t point;
  char32_t least;
  if ((lead & 0xe0) == 0xc0) {
    length = 2, point = lead & 0x1f, least = 0x80;
  } else if ((lead & 0xf0) == 0xe0) {
    length = 3, point = lead & 0x0f, least = 0x800;
  } else if ((lead & 0xf8) == 0xf0) {
    length = 4, point = lead & 0x07, least = 0x10000;
  } else {
    return std::nullopt;
  }
  if (at + length > text.size()) return std::nullopt;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xc0) != 0x80) return std::nullopt;
    point = (point << 6) | (byte(at + i) & 0x3f);
  }
  if (point < least || point > 0x10ffff || (point >= 0xd800 && point <= 0xdfff)) {
    return std::nullopt;
  }
  at += length;
  return point;
}

// Spaces, controls and the invisible marks that can make one URL look like another: the C0 and
// C1 controls, Unicode's spaces, the zero-width and bidirectional marks, the byte-order mark.
bool hidden_or_space(char32_t c) {
  return c <= 0x20 || (c >= 0x7f && c <= 0xa0) || c == 0xad || c == 0x1680 || c == 0x180e ||
         (c >= 0x2000 && c <= 0x200f) || (c >= 0x2028 && c <= 0x202f) ||
         (c >= 0x205f && c <= 0x206f) || c == 0x3000 || c == 0xfeff || (c >= 0xfff9 && c <= 0xfffb);
}

bool ascii_only(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

void append_percent_encoded(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x80) {
      out.push_back(c);
    } else {
      out.push_back('%');
      out.push_back(kHex[b >> 4]);
      out.push_back(kHex[b & 0xf]);
    }
  }
}

}  // namespace

Expected<std::string> url_for_opener(std::string_view url) {
  const auto refuse = [](std::string_view why) { return Error{std::string(why)}; };
  for (std::size_t at = 0; at < url.size();) {
    const auto c = next_code_point(url, at);
    if (!c) return refuse("it is not UTF-8 text");
    if (hidden_or_space(*c)) return refuse("it holds whitespace or a control character");
  }
  const std::string scheme = url_scheme(url);
  if (scheme.empty()) return refuse("it has no scheme");

  // Only the host is written anew; the rest keeps its bytes, non-ASCII ones percent-encoded.
  std::string out(url.substr(0, scheme.size() + 1));
  std::string_view rest = url.substr(scheme.size() + 1);
  if (rest.starts_with("//")) {
    const std::size_t end = std::min(rest.find_first_of("/?#", 2), rest.size());
    const std::string_view authority = rest.substr(2, end - 2);
    if (authority.find('@') != std::string_view::npos) {
      return refuse("it holds a user name or password");
    }
    // An IPv6 literal is ASCII, and the parser below checks it.
    const std::size_t host_end =
        authority.starts_with('[') ? authority.size() : authority.find(':');
    const std::string_view host = authority.substr(0, host_end);
    out += "//";
    if (ascii_only(host)) {
      out += host;
    } else {
      auto ascii = host_to_ascii(host);
      if (!ascii) return refuse("its host is not a valid internationalised name");
      out += *ascii;
    }
    if (host_end != std::string_view::npos) append_percent_encoded(out, authority.substr(host_end));
    rest.remove_prefix(end);
  }
  append_percent_encoded(out, rest);

  const auto parsed = parse_url(out);
  if (!parsed) return refuse("it is not a valid URL");
  if (parsed->user_info) return refuse("it holds a user name or password");
  return out;
}

}  // namespace shell
