#pragma once
// Where a window's web view may go: the one rule for links, new windows, popups and the window's
// own page, on what the web view reports and nothing else.

#include <span>
#include <string>
#include <string_view>

#include "shell/seam/navigation.h"

namespace shell {

struct NavigationPolicy {
  std::string local_scheme;
  // The origins besides the local one that a window's own page may be on (scheme://host[:port]);
  // the first is the remote application's, whose frame may navigate within it.
  std::span<const std::string> page_origins;
  // The schemes whose URLs may go to the user's browser.
  std::span<const std::string> browser_schemes;
  // The application's own pages on a page origin (Context::own_pages_url): never the network's.
  std::string_view own_pages_url;
};

// Whether a top-level page with this URI may be a window's page (the local origin or one of the
// page origins). Nothing else gets the page API's calls answered.
bool admitted_page(const NavigationPolicy& policy, std::string_view uri);

// Whether a document is about to replace the window's page at another page's behest: a frame of
// another origin (an advertisement, a widget inside the application), or a page that hides where
// it comes from. Only the window's own pages and the native side's loads may replace it.
bool foreign_top_navigation(const NavigationPolicy& policy, const NavigationRequest& request);

NavigationVerdict decide_navigation(const NavigationPolicy& policy,
                                    const NavigationRequest& request);

}  // namespace shell
