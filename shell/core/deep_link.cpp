#include "shell/deep_link.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "ascii.h"
#include "origin.h"
#include "shell/opener_url.h"

namespace shell {

namespace {

// `<scheme>:` at the start of `link`, in any case, as URL schemes are compared.
bool has_scheme(std::string_view link, std::string_view scheme) {
  if (scheme.empty() || link.size() <= scheme.size() || link[scheme.size()] != ':') return false;
  return ascii_iequals(link.substr(0, scheme.size()), scheme);
}

// The application's URL that a link of the program's scheme stands for, or why there is none.
// The path is put after the origin's own slash, so nothing in it can become the URL's authority;
// what a URL parser would still read as one is refused before it gets there.
Expected<std::string> scheme_link_url(std::string_view link, std::string_view scheme,
                                      std::string_view app_origin) {
  std::string_view path = link.substr(scheme.size() + 1);
  const auto refused = [&](const char* why) {
    return Error{"the link " + std::string(link) + " is not opened: " + why};
  };
  if (path.starts_with("//")) return refused("a link of its scheme names no host");
  if (path.starts_with('/')) path.remove_prefix(1);
  // Browsers read a backslash as a slash in an https URL: `/\host` would be `//host`.
  if (path.find('\\') != std::string_view::npos) return refused("it holds a backslash");
  if (path.starts_with('/')) return refused("its path may not begin with two slashes");
  // Put after the origin carelessly, `user@` would make the host a user name before another.
  const std::string_view first_segment = path.substr(0, path.find_first_of("/?#"));
  if (first_segment.find('@') != std::string_view::npos) return refused("it reads as a user name");
  if (std::ranges::any_of(path, [](unsigned char c) { return c <= 0x20 || c == 0x7f; })) {
    return refused("it holds a space or a control character");
  }
  return std::string(app_origin) + "/" + std::string(path);
}

// A percent-escape reads as its character to the URL parser only for a dot segment.
bool is_dot_segment(std::string_view segment) {
  std::string lowered;
  for (char c : segment) lowered += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return lowered == "." || lowered == ".." || lowered == "%2e" || lowered == ".%2e" ||
         lowered == "%2e." || lowered == "%2e%2e";
}

// Whether the parser leaves `rest`, what follows the origin, as it is.
bool requested_as_written(std::string_view rest) {
  if (!rest.starts_with('/')) return false;
  const auto plain = [](unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("-._~/?&=+,;:@!$*()").find(static_cast<char>(c)) !=
               std::string_view::npos;
  };
  for (std::size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] == '%') {
      if (i + 2 >= rest.size() || !std::isxdigit(static_cast<unsigned char>(rest[i + 1])) ||
          !std::isxdigit(static_cast<unsigned char>(rest[i + 2]))) {
        return false;
      }
      i += 2;
    } else if (!plain(static_cast<unsigned char>(rest[i]))) {
      return false;
    }
  }
  std::string_view path = rest.substr(0, rest.find('?'));
  while (!path.empty()) {
    path.remove_prefix(1);
    const auto end = path.find('/');
    if (is_dot_segment(path.substr(0, end))) return false;
    if (end == std::string_view::npos) break;
    path.remove_prefix(end);
  }
  return true;
}

}  // namespace

bool started_at_login(std::span<const std::string> arguments) {
  return std::ranges::find(arguments, kAutostartArgument) != arguments.end();
}

Expected<std::optional<std::string>> deep_link(std::span<const std::string> arguments,
                                               std::string_view app_origin,
                                               std::string_view link_scheme) {
  std::vector<std::string> links;
  for (const std::string& argument : arguments) {
    if (argument != kAutostartArgument) links.push_back(argument);
  }
  if (links.empty()) return std::optional<std::string>();
  if (links.size() > 1) return Error{"one link at most, not " + std::to_string(links.size())};
  std::string link = links.front();
  if (has_scheme(link, link_scheme)) {
    auto url = scheme_link_url(link, link_scheme, app_origin);
    if (!url) return url.error();
    link = std::move(url).value();
  }
  auto url = url_for_opener(link);
  if (!url) return Error{"the link " + link + " is not opened: " + url.error().text};
  // No local scheme can match: a link never reaches the program's own pages. A link of the
  // program's scheme is checked again here, after the opener rule's normalisation.
  if (origin_of("", url.value()) != app_origin) {
    return Error{"the link " + url.value() + " is not opened: it is not on " +
                 std::string(app_origin)};
  }
  return std::optional<std::string>(std::move(url).value());
}

std::optional<std::string> first_frame(std::span<const std::string> arguments,
                                       std::string_view app_origin, std::string_view link_scheme) {
  auto link = deep_link(arguments, app_origin, link_scheme);
  if (!link || !link.value()) return std::nullopt;
  std::string& url = *link.value();
  if (!url.starts_with(app_origin) || !requested_as_written(url.substr(app_origin.size()))) {
    return std::nullopt;
  }
  return std::move(url);
}

}  // namespace shell
