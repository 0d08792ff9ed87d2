#include "url.h"

#include <uriparser/Uri.h>

#include "ascii.h"

namespace shell {

namespace {

// uriparser's parsed form points into the text and owns a list of path segments.
struct ParsedUri {
  UriUriA uri{};
  bool parsed = false;
  ParsedUri() = default;
  ParsedUri(const ParsedUri&) = delete;
  ParsedUri& operator=(const ParsedUri&) = delete;
  ~ParsedUri() {
    if (parsed) uriFreeUriMembersA(&uri);
  }
};

std::string text_of(const UriTextRangeA& range) {
  if (!range.first || !range.afterLast) return {};
  return std::string(range.first, range.afterLast);
}

std::optional<std::string> optional_text_of(const UriTextRangeA& range) {
  if (!range.first) return std::nullopt;
  return text_of(range);
}

}  // namespace

std::optional<Url> parse_url(std::string_view text) {
  if (text.find('\0') != std::string_view::npos) return std::nullopt;
  ParsedUri parsed;
  const char* error_at = nullptr;
  if (uriParseSingleUriExA(&parsed.uri, text.data(), text.data() + text.size(), &error_at) !=
      URI_SUCCESS) {
    return std::nullopt;
  }
  parsed.parsed = true;
  const UriUriA& uri = parsed.uri;
  if (!uri.scheme.first) return std::nullopt;

  Url url;
  url.scheme = ascii_lower(text_of(uri.scheme));
  url.host = ascii_lower(text_of(uri.hostText));
  if (uri.hostData.ip6 || uri.hostData.ipFuture.first) {
    url.host.insert(url.host.begin(), '[');
    url.host.push_back(']');
  }
  url.port = text_of(uri.portText);
  url.user_info = uri.userInfo.first != nullptr;
  // Built by appending ranges: GCC 12 at -O2 and above reports a false -Wrestrict when a
  // string literal is assigned to a string it has just inlined other writes into.
  if (uri.absolutePath || uri.hostText.first) url.path.push_back('/');
  for (const UriPathSegmentA* segment = uri.pathHead; segment; segment = segment->next) {
    if (segment != uri.pathHead) url.path.push_back('/');
    if (segment->text.first) url.path.append(segment->text.first, segment->text.afterLast);
  }
  url.query = optional_text_of(uri.query);
  url.fragment = optional_text_of(uri.fragment);
  return url;
}

}  // namespace shell
