#pragma once
// Where a window's page is, as its header says it. Every window that shows a page the program
// did not write names the page's site and whether the connection to it is secure, so that a page
// that only looks like the application's (its title, its form) cannot pass for it; the page's
// title may stand beside the site, never in its place.

#include <optional>
#include <string>
#include <string_view>

namespace shell {

enum class Connection {
  secure,              // https, and the certificate was verified without a fault
  certificate_faults,  // https, but the web view holds no verified certificate for it
  plain,               // http: anyone on the way can read and change the page
  no_site,             // a page of no web address (about:blank, data:, blob:)
};

// What the backend tells of a window's committed page.
struct PageFacts {
  std::string url;
  bool certificate = false;         // the web view has the connection's certificate
  bool certificate_faults = false;  // and its check found faults
  // It is the certificate that a test or demo build trusts for the host, whose check finds an
  // unknown authority.
  bool certificate_pinned = false;
};

struct SiteIdentity {
  // host[:port], lower case and in ASCII: an internationalised name is always shown in its
  // punycode form ("xn--..."), so that a name of mixed scripts cannot pass for a familiar one.
  // A page of no web address names its scheme ("about:blank", "data:").
  std::string site;
  Connection connection = Connection::no_site;
};

SiteIdentity identify_site(const PageFacts& facts);

// The words beside the site: "Secure connection", "Not secure: ...".
std::string_view connection_words(Connection connection);

// The window's own title, for the window manager and the task switcher: the site first, then the
// page's title when it has one.
std::string site_window_title(const SiteIdentity& site, std::string_view page_title);

// A host name in ASCII: each label that is not already is punycode-encoded (RFC 3492) behind
// "xn--"; ASCII letters in lower case. Nothing for a label that is not valid UTF-8.
std::optional<std::string> ascii_host(std::string_view host);

// A frame of the window's own page (the remote application's frame) holds a document of another
// origin: the site it is on, to be named above the frame; nothing while it is on `app_origin`,
// or on a document of no origin of its own (about:blank, about:srcdoc).
std::optional<SiteIdentity> foreign_frame_site(std::string_view app_origin,
                                               std::string_view frame_url);

}  // namespace shell
