#include "application_impl.h"

namespace shell {

NavigationVerdict Application::Impl::on_navigation(const NavigationRequest& request) const {
  NavigationVerdict verdict = decide_navigation(navigation_policy(), request);
  if (verdict == NavigationVerdict::to_browser) {
    // Without a way to the browser the navigation is dropped all the same.
    if (open_externally) open_externally(request.target);
  }
  return verdict;
}

}  // namespace shell
