#include "shell/rules/site_identity.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "origin.h"
#include "shell/url_scheme.h"
#include "url.h"

namespace shell {

namespace {

// RFC 3492's parameters for IDNA.
constexpr std::uint32_t kBase = 36, kTmin = 1, kTmax = 26, kSkew = 38, kDamp = 700;
constexpr std::uint32_t kInitialBias = 72, kInitialN = 128;

std::optional<std::vector<std::uint32_t>> code_points(std::string_view utf8) {
  std::vector<std::uint32_t> out;
  for (size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const size_t length = lead < 0x80           ? 1
                          : (lead >> 5) == 0x6  ? 2
                          : (lead >> 4) == 0xE  ? 3
                          : (lead >> 3) == 0x1E ? 4
                                                : 0;
    if (length == 0 || i + length > utf8.size()) return std::nullopt;
    std::uint32_t c = length == 1 ? lead : lead & (0xFF >> (length + 1));
    for (size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(utf8[i + k]);
      if ((next >> 6) != 0x2) return std::nullopt;
      c = (c << 6) | (next & 0x3F);
    }
    // Overlong forms and surrogates are not text.
    const std::uint32_t least = length == 1   ? 0
                                : length == 2 ? 0x80
                                : length == 3 ? 0x800
                                              : 0x10000;
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
    out.push_back(c);
    i += length;
  }
  return out;
}

std::uint32_t adapt(std::uint32_t delta, std::uint32_t points, bool first) {
  delta = first ? delta / kDamp : delta / 2;
  delta += delta / points;
  std::uint32_t k = 0;
  while (delta > ((kBase - kTmin) * kTmax) / 2) {
    delta /= kBase - kTmin;
    k += kBase;
  }
  return k + (kBase - kTmin + 1) * delta / (delta + kSkew);
}

char digit(std::uint32_t d) {
  return static_cast<char>(d < 26 ? 'a' + d : '0' + (d - 26));
}

std::optional<std::string> punycode(const std::vector<std::uint32_t>& input) {
  std::string out;
  for (std::uint32_t c : input) {
    if (c < 0x80) out += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  const auto basic = static_cast<std::uint32_t>(out.size());
  if (basic > 0) out += '-';
  std::uint32_t n = kInitialN, delta = 0, bias = kInitialBias, handled = basic;
  while (handled < input.size()) {
    std::uint32_t m = 0x10FFFF;
    for (std::uint32_t c : input) {
      if (c >= n) m = std::min(m, c);
    }
    // A host label is at most 63 bytes; these sums stay far from overflowing for any label.
    delta += (m - n) * (handled + 1);
    n = m;
    for (std::uint32_t c : input) {
      if (c < n) ++delta;
      if (c != n) continue;
      std::uint32_t q = delta;
      for (std::uint32_t k = kBase;; k += kBase) {
        const std::uint32_t t = k <= bias ? kTmin : k >= bias + kTmax ? kTmax : k - bias;
        if (q < t) break;
        out += digit(t + (q - t) % (kBase - t));
        q = (q - t) / (kBase - t);
      }
      out += digit(q);
      bias = adapt(delta, handled + 1, handled == basic);
      delta = 0;
      ++handled;
    }
    ++delta;
    ++n;
  }
  return out;
}

bool is_ascii(std::string_view text) {
  return std::ranges::all_of(text, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::string lower_ascii(std::string text) {
  std::ranges::transform(text, text.begin(), [](char c) {
    return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  });
  return text;
}

// host[:port] as shown, or nothing when the URL has no host.
std::optional<std::string> shown_host(const Url& url) {
  if (url.host.empty()) return std::nullopt;
  auto host = ascii_host(url.host);
  if (!host) return std::nullopt;
  const bool default_port = url.port.empty() || (url.scheme == "https" && url.port == "443") ||
                            (url.scheme == "http" && url.port == "80");
  if (!default_port) host->append(":").append(url.port);
  return host;
}

}  // namespace

std::optional<std::string> ascii_host(std::string_view host) {
  std::string out;
  size_t start = 0;
  while (true) {
    const size_t dot = host.find('.', start);
    const std::string_view label =
        host.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    if (is_ascii(label)) {
      out += lower_ascii(std::string(label));
    } else {
      const auto points = code_points(label);
      if (!points) return std::nullopt;
      out += "xn--" + *punycode(*points);
    }
    if (dot == std::string_view::npos) break;
    out += '.';
    start = dot + 1;
  }
  return out;
}

SiteIdentity identify_site(const PageFacts& facts) {
  const auto url = parse_url(facts.url);
  if (!url) {
    // Not a URL that the parser takes (a data: URL's page as written, say): its scheme alone.
    const std::string scheme = url_scheme(facts.url);
    return {scheme.empty() ? "" : scheme + ":", Connection::no_site};
  }
  const auto host = shown_host(*url);
  if (url->scheme == "https" && host) {
    const bool verified =
        facts.certificate && (!facts.certificate_faults || facts.certificate_pinned);
    return {*host, verified ? Connection::secure : Connection::certificate_faults};
  }
  if (url->scheme == "http" && host) return {*host, Connection::plain};
  // Not a site: say what it is without its contents (a data: URL holds the whole page).
  if (url->scheme == "about") return {"about:" + url->path, Connection::no_site};
  return {url->scheme + ":", Connection::no_site};
}

std::string_view connection_words(Connection connection) {
  switch (connection) {
    case Connection::secure:
      return "Secure connection";
    case Connection::certificate_faults:
      return "Not secure: the certificate is not valid";
    case Connection::plain:
      return "Not secure: plain http";
    case Connection::no_site:
      break;
  }
  return "No web address";
}

std::string site_window_title(const SiteIdentity& site, std::string_view page_title) {
  std::string title =
      site.site.empty() ? std::string(connection_words(site.connection)) : site.site;
  // A title is one line; a page's own line breaks would push the site out of a short title bar.
  std::string words;
  for (char c : page_title) words += c == '\n' || c == '\r' || c == '\t' ? ' ' : c;
  const size_t first = words.find_first_not_of(' ');
  if (first != std::string::npos) {
    title += " \u2014 ";
    title += words.substr(first, words.find_last_not_of(' ') - first + 1);
  }
  return title;
}

std::optional<SiteIdentity> foreign_frame_site(std::string_view app_origin,
                                               std::string_view frame_url) {
  const auto url = parse_url(frame_url);
  // The frame's first, empty document and a srcdoc are its parent's; a document that cannot be
  // read is taken as one of another origin.
  if (url && url->scheme == "about") return std::nullopt;
  // A blob's origin is that of the page that made it.
  const std::string_view inner =
      url && url->scheme == "blob" ? frame_url.substr(frame_url.find(':') + 1) : frame_url;
  if (origin_of("", inner) == app_origin) return std::nullopt;
  // The web view shows no https page whose certificate failed its check: it fails the load.
  return identify_site({std::string(inner), true, false});
}

}  // namespace shell
