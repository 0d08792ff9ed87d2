#pragma once
// The certificate that a test or demo build trusts for its hosts on top of the system's trust.
// WebKit lets it through, but still reports it with the faults that the system's check found (an
// unknown authority): what says whether a page's connection is secure asks here too.

#include <webkit/webkit.h>

#include <string>
#include <vector>

namespace shell::gtk {

// Trusts `certificate` for `hosts` in `session`, and remembers it with the session.
void pin_certificate(WebKitNetworkSession* session, GTlsCertificate* certificate,
                     const std::vector<std::string>& hosts);

// Whether `certificate`, which `view` got from the host of `uri`, is the one its session trusts
// for that host.
bool pinned_for(WebKitWebView* view, GTlsCertificate* certificate, const char* uri);

}  // namespace shell::gtk
