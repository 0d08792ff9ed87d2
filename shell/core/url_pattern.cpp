/*
 * Cuts a pattern string into six components, compiles each to a glob, and matches a parsed URL
 * against them component by component. UrlPattern::compile splits the text with find_unescaped,
 * fills in the components left out, and hands each one to component, which refuses unsupported
 * syntax; matches takes its URL apart with parse_url. Both sides have to arrive in the same form:
 * scheme and host in lower case, the port through canonical_port. Changing that form on one side
 * alone would stop equal URLs from matching.
 */
#include "url_pattern.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>

#include "ascii.h"
#include "url.h"

namespace shell {

namespace {

// An empty default_port, as for "file", means that the scheme implies no port.
struct SpecialScheme {
  std::string_view name;
  std::string_view default_port;
};
constexpr std::array<SpecialScheme, 6> kSpecialSchemes{
    {{"http", "80"}, {"https", "443"}, {"ws", "80"}, {"wss", "443"}, {"ftp", "21"}, {"file", ""}}};

// Compares exactly, so the scheme must already be in lower case. The result points into the static
// table and is null for a scheme not listed there.
const SpecialScheme* special_scheme(std::string_view scheme) {
  for (const auto& special : kSpecialSchemes) {
    if (special.name == scheme) return &special;
  }
  return nullptr;
}

// Digits without leading zeros, and nothing for the scheme's default port, as a URL writes it.
std::string canonical_port(std::string_view port, std::string_view scheme) {
  while (port.size() > 1 && port.front() == '0') port.remove_prefix(1);
  const SpecialScheme* special = special_scheme(scheme);
  // The zeros are gone by now, so for "https" both "0443" and "443" become empty, while "8443"
  // stays.
  if (special && port == special->default_port) return {};
  return std::string(port);
}

// Finds the first of `stops` in `text` from `from`, skipping escaped characters.
std::size_t find_unescaped(std::string_view text, std::string_view stops, std::size_t from = 0) {
  for (std::size_t i = from; i < text.size(); ++i) {
    // The character after a backslash is passed over: in "a\?b?c" the first "?" found is the one
    // at index 4. A backslash at the very end just ends the search.
    if (text[i] == '\\') {
      ++i;
      continue;
    }
    if (stops.find(text[i]) != std::string_view::npos) return i;
  }
  return std::string_view::npos;
}

// One component as a glob in which only `*` is special.
Expected<Glob> component(std::string_view name, std::string_view text) {
  std::string glob;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\\') {
      if (++i == text.size()) return Error{"URL pattern " + std::string(name) + " ends in `\\`"};
      // The escape is kept, so that an escaped "*" reaches the glob as a plain character.
      glob.push_back('\\');
      glob.push_back(text[i]);
      continue;
    }
    // A colon counts as a named part only before a letter, "_" or "$": "/:id" is refused, "/a:80"
    // is not.
    const bool named_part = c == ':' && i + 1 < text.size() &&
                            (std::isalpha(static_cast<unsigned char>(text[i + 1])) ||
                             text[i + 1] == '_' || text[i + 1] == '$');
    // The "?" that opens the search is cut off before this point, so one found here is a modifier
    // or a second "?", which needs a backslash.
    if (std::string_view("(){}+?").find(c) != std::string_view::npos || named_part) {
      return Error{"URL pattern " + std::string(name) + " uses unsupported syntax `" +
                   std::string(1, c) + "`"};
    }
    if (c == '*') {
      glob.push_back('*');
    } else {
      // A literal "[", as at the start of an IPv6 host, must not be read as glob syntax.
      if (c == '[' || c == '\\') glob.push_back('\\');
      glob.push_back(c);
    }
  }
  return Glob::compile(glob);
}

bool valid_scheme_pattern(std::string_view protocol) {
  if (protocol.empty()) return false;
  for (char c : protocol) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.' &&
        c != '*') {
      return false;
    }
  }
  return true;
}

}  // namespace

Expected<UrlPattern> UrlPattern::compile(std::string_view text) {
  const auto fail = [&](std::string_view why) {
    return Error{"URL pattern \"" + std::string(text) + "\" does not compile: " + std::string(why)};
  };
  if (text.find('\0') != std::string_view::npos) return fail("it holds a NUL character");
  // The first colon ends the protocol; a port's colon can only come later, after "//".
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) return fail("it has no protocol");
  const std::string protocol = ascii_lower(text.substr(0, colon));
  if (!valid_scheme_pattern(protocol)) return fail("its protocol is not a scheme");
  std::string_view rest = text.substr(colon + 1);

  std::string hostname, path;
  // Unset means left out, which becomes "*" when the parts are compiled; an empty string instead
  // asks for an empty component.
  std::optional<std::string> port, search, hash;
  bool ends_after_host = false;
  if (rest.starts_with("//")) {
    rest.remove_prefix(2);
    // The min turns "not found" into the end of the text, so the authority is then all that
    // remains.
    const std::size_t end = std::min(find_unescaped(rest, "/?#"), rest.size());
    std::string_view authority = rest.substr(0, end);
    rest.remove_prefix(end);
    ends_after_host = rest.empty();
    if (find_unescaped(authority, "@") != std::string_view::npos) {
      return fail("user names and passwords are not supported");
    }
    std::size_t port_colon;
    // An IPv6 host holds colons of its own, so its port is looked for only right after the "]".
    if (authority.starts_with('[')) {
      const std::size_t close = authority.find(']');
      if (close == std::string_view::npos) return fail("its IPv6 host is not closed");
      port_colon = close + 1 < authority.size() ? close + 1 : std::string_view::npos;
      if (port_colon != std::string_view::npos && authority[port_colon] != ':') {
        return fail("text follows its IPv6 host");
      }
    } else {
      port_colon = find_unescaped(authority, ":");
    }
    // With no port, port_colon is npos and substr takes the whole authority.
    hostname = ascii_lower(authority.substr(0, port_colon));
    if (hostname.empty()) return fail("it has no host");
    if (port_colon != std::string_view::npos) {
      const std::string_view written = authority.substr(port_colon + 1);
      if (written == "*") {
        port = "*";
      } else {
        if (written.empty() || written.find_first_not_of("0123456789") != std::string_view::npos) {
          return fail("its port is not a number");
        }
        // With "https", a written 443 becomes empty, just as matches reduces the port of a URL
        // that names it.
        port = canonical_port(written, protocol);
      }
    } else if (!ends_after_host) {
      // A path, query or fragment follows, so only the default port is meant. When the pattern
      // ends with its host, port stays unset and admits any.
      port = "";
    }
  } else {
    // No authority: such URLs have neither host nor port.
    port = "";
  }

  const std::size_t path_end = std::min(find_unescaped(rest, "?#"), rest.size());
  path = std::string(rest.substr(0, path_end));
  rest.remove_prefix(path_end);
  if (rest.starts_with('?')) {
    // The search starts at 1 to step over the "?" itself: "?a#b" gives "a" and leaves "#b".
    const std::size_t search_end = std::min(find_unescaped(rest, "#", 1), rest.size());
    search = std::string(rest.substr(1, search_end - 1));
    rest.remove_prefix(search_end);
  }
  if (rest.starts_with('#')) {
    hash = std::string(rest.substr(1));
    if (!search) search = "";
  }
  // Assigned as characters: `= "*"` here draws a false -Wrestrict from GCC 12 at -O3.
  if (ends_after_host) {
    path.assign(1, '*');
  } else if (path.empty() && !hostname.empty()) {
    path.assign(1, '/');  // as a URL with a host and no path is read
  }

  UrlPattern pattern;
  pattern.text_ = std::string(text);
  // Each entry ties a component to the member it fills. The pointers go into the local pattern, so
  // they are used up before it is returned.
  const std::pair<Glob*, std::pair<std::string_view, std::string>> parts[] = {
      {&pattern.protocol_, {"protocol", protocol}},
      {&pattern.hostname_, {"hostname", hostname}},
      {&pattern.port_, {"port", port.value_or("*")}},
      {&pattern.pathname_, {"pathname", path}},
      {&pattern.search_, {"search", search.value_or("*")}},
      {&pattern.hash_, {"hash", hash.value_or("*")}},
  };
  // The first component that fails ends the whole compile; a half-filled pattern never leaves this
  // function.
  for (const auto& [glob, part] : parts) {
    auto compiled = component(part.first, part.second);
    if (!compiled) return fail(compiled.error().text);
    *glob = std::move(compiled).value();
  }
  return pattern;
}

bool UrlPattern::matches(std::string_view text) const {
  const auto url = parse_url(text);
  if (!url) return false;
  // A missing query or fragment is matched as an empty string, so it does not differ from an empty
  // one.
  return protocol_.matches(url->scheme) && hostname_.matches(url->host) &&
         port_.matches(canonical_port(url->port, url->scheme)) && pathname_.matches(url->path) &&
         search_.matches(url->query.value_or("")) && hash_.matches(url->fragment.value_or(""));
}

}  // namespace shell
